#include "core/RegistroTabelas.h"

#include "core/Periodo.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"

#include <QHash>

#include <memory>

namespace {

std::unique_ptr<QList<TInfo>> registro;
ServicosRegistroTabelas servicos;

// Components a data module had open, unregistered, when a window first
// registered them, with the file and folder they were open on. The program
// keeps working on such a component after the windows are gone (the system
// data module's company and operator tables), so the last release reopens it
// where it was instead of leaving it closed.
struct AbertaFora {
    QString arquivo;
    QString pasta;
};
QHash<db::Table*, AbertaFora> abertasFora;

bool mesmoForm(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool registrada(const db::Table* tabela) {
    for (const TInfo& e : std::as_const(*registro))
        if (e.Tabela == tabela)
            return true;
    return false;
}

// Takes back what one failed call did: its entries, and the components it
// found closed and opened (nobody else registered them, or they would not
// have been opened). A component that was already open, unregistered, stays
// open: whoever opened it still works on it.
void desfaz(qsizetype inicio, const QList<db::Table*>& abertas) {
    registro->remove(inicio, registro->size() - inicio);
    for (db::Table* t : abertas) {
        if (registrada(t))
            continue;
        try {
            t->close();
        } catch (...) {
            // The open failure is what the operator is told about.
        }
    }
}

} // namespace

bool AbreTabelasForm(const QString& nomeForm, const ListaTabelas& tabelas) {
    const QString texto = QStringLiteral("Não foi possível abrir tabelas para o form  ") + nomeForm;
    if (!registro) {
        TrataErro(texto, QStringLiteral("O registro de tabelas não foi criado."));
        return false;
    }
    AmpulhetaTemporaria ampulheta;
    const qsizetype inicio = registro->size();
    QList<db::Table*> abertas;
    for (const TTabela& pedido : tabelas) {
        QString falha;
        try {
            if (!pedido.Tabela)
                throw db::Error(QStringLiteral("Tabela não informada: %1").arg(pedido.NomeTabela));
            if (!registrada(pedido.Tabela)) {
                const QString descricao =
                    servicos.descricaoTabela ? servicos.descricaoTabela(pedido.Tabela) : QString();
                MostraStatus(QStringLiteral("Abrindo ") + descricao);
                const bool jaAberta = pedido.Tabela->isOpen();
                if (jaAberta)
                    abertasFora.insert(pedido.Tabela,
                                       {pedido.Tabela->tableName(), pedido.Tabela->databaseName()});
                else
                    abertasFora.remove(pedido.Tabela);
                pedido.Tabela->close();
                pedido.Tabela->setTableName(pedido.NomeTabela);
                pedido.Tabela->setDatabaseName(pedido.Diretorio);
                pedido.Tabela->open();
                MostraStatus(QString());
                // A before-open handler may refuse silently: the table is then not open.
                if (!pedido.Tabela->isOpen())
                    throw db::Error(QStringLiteral("A tabela %1 não foi aberta").arg(pedido.NomeTabela));
                if (!jaAberta)
                    abertas.append(pedido.Tabela);
            }
            registro->append(TInfo{pedido.Tabela, nomeForm});
            if (db::Table* excluidos = ObtemTabelaExcluidos(pedido))
                registro->append(TInfo{excluidos, nomeForm});
            continue;
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
        } catch (...) {
            falha = QStringLiteral("Falha desconhecida");
        }
        MostraStatus(QString());
        desfaz(inicio, abertas);
        TrataErro(texto, falha);
        return false;
    }
    MostraStatus(QString());
    return true;
}

bool FechaTabelasForm(const QString& nomeForm) {
    if (!registro || registro->isEmpty())
        return true;
    AmpulhetaTemporaria ampulheta;
    bool resultado = true;
    QString falha;
    for (const TInfo& e : std::as_const(*registro)) {
        if (!mesmoForm(e.NomeForm, nomeForm))
            continue;
        bool outraJanela = false;
        for (const TInfo& f : std::as_const(*registro))
            if (f.Tabela == e.Tabela && !mesmoForm(f.NomeForm, nomeForm)) {
                outraJanela = true;
                break;
            }
        if (outraJanela)
            continue;
        // Every component of the window is tried, so one failure does not
        // leave the others open without an entry.
        try {
            e.Tabela->close();
            if (const auto fora = abertasFora.constFind(e.Tabela); fora != abertasFora.cend()) {
                const AbertaFora antes = *fora;
                abertasFora.erase(fora);
                e.Tabela->setTableName(antes.arquivo);
                e.Tabela->setDatabaseName(antes.pasta);
                e.Tabela->open();
            }
        } catch (const std::exception& x) {
            if (resultado)
                falha = QString::fromUtf8(x.what());
            resultado = false;
        } catch (...) {
            resultado = false;
        }
    }
    if (!resultado)
        TrataErro(QStringLiteral("Não foi possível fechar tabelas para o form ") + nomeForm, falha);
    registro->removeIf([&](const TInfo& e) { return mesmoForm(e.NomeForm, nomeForm); });
    return resultado;
}

void LiberaListaTabelas(ListaTabelas& lista) {
    lista.clear();
}

bool CriaRegistroTabelas() {
    registro = std::make_unique<QList<TInfo>>();
    abertasFora.clear();
    return true;
}

void DestroiRegistroTabelas() {
    registro.reset();
    // The company data module's components go with the module.
    abertasFora.clear();
}

const QList<TInfo>* RegistroTabelas() {
    return registro.get();
}

db::Table* ObtemTabelaExcluidos(const TTabela& pedido) {
    if (!pedido.Tabela || !servicos.tabelaExcluidos)
        return nullptr;
    return servicos.tabelaExcluidos(pedido.Tabela);
}

void InstalaServicosRegistroTabelas(ServicosRegistroTabelas novos) {
    servicos = std::move(novos);
}
