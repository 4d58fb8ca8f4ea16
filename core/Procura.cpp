#include "core/Procura.h"

#include "core/SelecaoEmpresa.h"
#include "core/Bibliotecas.h"
#include "core/BibliotecasAbi.h"
#include "core/CodigosConta.h"
#include "core/LeituraRegistros.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The picker library

SeletorRegistros& seletorInstalado() {
    static SeletorRegistros s;
    return s;
}

bibliotecas::CargaBiblioteca& bibliotecaSelecao() {
    static bibliotecas::CargaBiblioteca b("Sorvante.so", "Erro na carga da biblioteca de seleção!",
                                          "Erro na carga da biblioteca de seleção!");
    return b;
}

void adicionaChave(void* contexto, const char* chave) {
    static_cast<QStringList*>(contexto)->append(bibliotecas::TextoRecebido(chave));
}

void selecionaPelaBiblioteca(const QString& titulo, db::Dataset& dados, const QStringList& campos,
                             const QStringList& titulos, bool varios, QStringList& chaves,
                             const QString& campoChave) {
    bibliotecas::CargaBiblioteca& biblioteca = bibliotecaSelecao();
    if (!biblioteca.carrega())
        return;
    using Rotina = void (*)(const ArgsSelecao*);
    const auto rotina = reinterpret_cast<Rotina>(biblioteca.procura(ExportacaoDoSeletor(dados)));
    if (!rotina)
        return;

    const bibliotecas::LeituraRegistros registros(&dados);
    const auto utf8 = [](const QStringList& lista) {
        std::vector<QByteArray> bytes;
        for (const QString& s : lista)
            bytes.push_back(s.toUtf8());
        return bytes;
    };
    const std::vector<QByteArray> camposUtf8 = utf8(campos), titulosUtf8 = utf8(titulos);
    std::vector<const char*> camposC, titulosC;
    for (const QByteArray& b : camposUtf8)
        camposC.push_back(b.constData());
    for (const QByteArray& b : titulosUtf8)
        titulosC.push_back(b.constData());
    const QByteArray tituloUtf8 = titulo.toUtf8(), chaveUtf8 = campoChave.toUtf8();
    ContabListaTextos lista{&chaves, &adicionaChave};

    ArgsSelecao args{};
    args.Titulo = tituloUtf8.constData();
    args.Tabela = registros.abi();
    args.Campos = camposC.data();
    args.UltimoCampo = int32_t(camposC.size()) - 1;
    args.Titulos = titulosC.data();
    args.UltimoTitulo = int32_t(titulosC.size()) - 1;
    args.Varios = varios;
    args.Chaves = &lista;
    args.CampoChave = chaveUtf8.constData();
    rotina(&args);
}

// ---------------------------------------------------------------------------
// Shared steps of the lookups

const QString Sintetica = QStringLiteral("Não é possível lançar em contas sintéticas!");

// Check-digit switch of the working company (off when TbEmp cannot be put on it).
ConfiguracaoEmpresa configuracaoDaEmpresa() {
    return ConfiguracaoDeTrabalho();
}

bool soDigitos(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// The key chosen in the picker, or empty.
QString escolhe(const QString& titulo, db::Table& t, const QStringList& campos, const QStringList& titulos) {
    QStringList chaves;
    SelecionaRegistros(titulo, t, campos, titulos, false, chaves, t.fieldInfos().value(0).name);
    return chaves.value(0);
}

QVariant chaveDoCampo(db::Table& t, const QString& campo, const QString& valor) {
    const db::FieldType tipo = t.field(campo).type();
    if (tipo == db::FieldType::Text || tipo == db::FieldType::Memo)
        return valor;
    return valor.toLongLong();
}

bool localizaEscolha(db::Table& t, const QString& campo, const QString& chave) {
    return !chave.isEmpty() && t.locate(campo, {chaveDoCampo(t, campo, chave)});
}

db::Table& componente(const char* nome) {
    if (!TabEmpresa)
        throw db::Error(QStringLiteral("Nenhuma empresa aberta"));
    return *TabEmpresa->componente(QString::fromLatin1(nome));
}

QString descricao(db::Table& plano, const ConfiguracaoEmpresa& cfg) {
    return FormataReduzido(int(plano.field(QStringLiteral("cdr_pla")).asInteger()), cfg.codifica()) +
           QStringLiteral("  ") + plano.field(QStringLiteral("nom_pla")).asString();
}

// The pattern of the Boolean lookups: first search (and a second one), then
// the picker positioned on the first name beginning with the text.
struct Consulta {
    db::Table& tabela;
    QString codigo, nome, titulo;
    bool testaVazio = true;
};

bool escolhePorNome(const Consulta& c, const QString& texto) {
    // Every name begins with an empty text: the picker opens on the first.
    if (texto.isEmpty())
        c.tabela.first();
    else
        c.tabela.locate(c.nome, {texto}, db::LocatePartialKey);
    const QString chave = escolhe(c.titulo, c.tabela, {c.codigo, c.nome},
                                  {QStringLiteral("Código"), QStringLiteral("Descrição")});
    return localizaEscolha(c.tabela, c.codigo, chave);
}

bool procuraNomeOuCodigo(const Consulta& c, const QString& texto) {
    if (c.testaVazio && texto.trimmed().isEmpty())
        return false;
    bool achou;
    if (EString(texto)) {
        c.tabela.setIndexFieldNames(c.nome);
        achou = c.tabela.locate(c.nome, {texto});
    } else {
        c.tabela.setIndexFieldNames(c.codigo);
        achou = c.tabela.locate(c.codigo, {texto.trimmed().toLongLong()});
    }
    return achou || escolhePorNome(c, texto);
}

} // namespace

// ---------------------------------------------------------------------------

const char* ExportacaoDoSeletor(const db::Dataset& dados) {
    if (dynamic_cast<const db::Table*>(&dados))
        return "Sorvante_Table";
    if (dynamic_cast<const db::Query*>(&dados))
        return "Sorvante_Query";
    const auto* navegaveis = dynamic_cast<const bibliotecas::RegistrosNavegaveis*>(&dados);
    return navegaveis && navegaveis->emMemoria() ? "Sorvante_ClientDataSet" : "Sorvante_DataSet";
}

void InstalaSeletorRegistros(SeletorRegistros seletor) {
    seletorInstalado() = std::move(seletor);
}

void LiberaBibliotecaSelecao() {
    bibliotecaSelecao().libera();
}

void SelecionaRegistros(const QString& titulo, db::Dataset& dados, const QStringList& campos,
                        const QStringList& titulos, bool varios, QStringList& chaves,
                        const QString& campoChave) {
    chaves.clear();
    if (seletorInstalado())
        seletorInstalado()(titulo, dados, campos, titulos, varios, chaves, campoChave);
    else
        selecionaPelaBiblioteca(titulo, dados, campos, titulos, varios, chaves, campoChave);
    if (chaves.isEmpty())
        msg::noteChoiceCancelled();
}

QString ProcuraConta(const QString& tipoPlano, const QString& digitado) {
    const QString tipo = tipoPlano.toUpper();
    const char* nome = "TbPlaG";
    if (tipo.startsWith(u'F') || tipo.startsWith(u'T'))
        nome = "TbPla";
    else if (tipo.startsWith(QLatin1String("MF")))
        nome = "TbPlaM";
    else if (tipo.startsWith(QLatin1String("MG")))
        nome = "TbPlaGM";
    db::Table& plano = componente(nome);
    const QString t = digitado.trimmed();
    const ConfiguracaoEmpresa cfg = configuracaoDaEmpresa();
    const bool comDigito = cfg.usaDigitoVerificador();

    // What the text is: a structural code, a reduced code, or a name.
    int pontos = 0;
    bool letra = false, hifen = false, digitoOuHifen = false;
    QString digitos;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.')
            ++pontos;
        else if (c == u'-')
            hifen = digitoOuHifen = true;
        else if (c.isDigit()) {
            digitoOuHifen = true;
            if (i == 0 || t[i - 1] != u'-')
                digitos += c;
        } else
            letra = true;
    }
    bool achou = false;
    if (letra)
        achou = plano.locate(QStringLiteral("nom_pla"), {t});
    else if (pontos >= 1)
        achou = plano.locate(QStringLiteral("cde_pla"), {t});
    else if (digitoOuHifen && comDigito == hifen && !digitos.isEmpty())
        achou = plano.locate(QStringLiteral("cdr_pla"), {digitos.toLongLong()});
    if (achou && ContaSintetica(plano.field(QStringLiteral("cde_pla")).asString())) {
        msg::warning(Sintetica);
        achou = false;
    }

    while (!achou) {
        plano.locate(QStringLiteral("nom_pla"), {t}, db::LocatePartialKey);
        const QStringList campos = comDigito ? QStringList{"cdr_pla", "dig_pla", "cde_pla", "nom_pla"}
                                             : QStringList{"cdr_pla", "cde_pla", "nom_pla"};
        const QStringList titulos = comDigito ? QStringList{"Reduzido", "DV", "Estrutural", "Descrição"}
                                              : QStringList{"Reduzido", "Estrutural", "Descrição"};
        const QString chave = escolhe(QStringLiteral("Seleção de Conta"), plano, campos, titulos);
        if (chave.isEmpty() || !plano.locate(QStringLiteral("cde_pla"), {chave}))
            return {};
        if (ContaSintetica(plano.field(QStringLiteral("cde_pla")).asString()))
            msg::warning(Sintetica);
        else
            achou = true;
    }
    return descricao(plano, cfg);
}

bool ProcuraHistorico(QString& texto, int& codigo) {
    db::Table& his = componente("TbHis");
    bool achou = soDigitos(texto) ? his.locate(QStringLiteral("cod_his"), {texto.toLongLong()})
                                  : his.locate(QStringLiteral("nom_his"), {texto}, db::LocatePartialKey);
    if (!achou) {
        const QString chave = escolhe(QStringLiteral("Seleciona Históricos"), his, {"cod_His", "nom_His"},
                                      {QStringLiteral("Código"), QStringLiteral("Descrição")});
        achou = localizaEscolha(his, QStringLiteral("cod_his"), chave);
    }
    texto = achou ? his.field(QStringLiteral("nom_his")).asString() : QString();
    codigo = achou ? int(his.field(QStringLiteral("cod_his")).asInteger()) : 0;
    return achou;
}

bool ProcuraContaOrcamentaria(QString& texto, int& codigo) {
    db::Table& cor = componente("TbCor");
    bool achou = soDigitos(texto) ? cor.locate(QStringLiteral("cod_cor"), {texto.toLongLong()})
                                  : cor.locate(QStringLiteral("nom_cor"), {texto});
    if (!achou) {
        cor.setIndexFieldNames(QStringLiteral("nom_cor"));
        achou = escolhePorNome({cor, "cod_cor", "nom_cor", QStringLiteral("Seleciona Conta Orçamentária")},
                               texto);
    }
    texto = achou ? cor.field(QStringLiteral("nom_cor")).asString() : QString();
    codigo = achou ? int(cor.field(QStringLiteral("cod_cor")).asInteger()) : 0;
    return achou;
}

bool ProcuraHistoricoPadrao(const QString& texto) {
    return procuraNomeOuCodigo({componente("TbHis"), "cod_his", "nom_his", "Pesquisa de Histórico Padrão"},
                               texto);
}

bool ProcuraReceitaDespesa(const QString& texto) {
    return procuraNomeOuCodigo({componente("TbReD"), "cod_red", "nom_red", "Pesquisa de Receitas/Despesas"},
                               texto);
}

bool ProcuraFornecedor(const QString& texto) {
    return procuraNomeOuCodigo({componente("TbFor"), "cod_for", "nom_for", "Pesquisa de Fornecedores", false},
                               texto);
}

bool ProcuraJuros(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return false;
    if (!TabPadroes)
        throw db::Error(QStringLiteral("Tabelas do sistema não abertas"));
    db::Table& jur = TabPadroes->TbJur;
    bool achou;
    if (EString(texto)) {
        jur.setIndexFieldNames(QStringLiteral("nom_jur"));
        achou = jur.locate(QStringLiteral("nom_jur"), {texto}, db::LocatePartialKey);
    } else {
        jur.setIndexFieldNames(QStringLiteral("cod_jur"));
        achou = jur.locate(QStringLiteral("cod_jur"), {texto.trimmed().toLongLong()});
    }
    if (achou)
        return true;
    jur.setIndexFieldNames(QStringLiteral("cod_jur"));
    jur.first();
    const QString chave = escolhe(QStringLiteral("Pesquisa de Tabela de Juros"), jur, {"cod_jur", "nom_jur"},
                                  {QStringLiteral("Código"), QStringLiteral("Descrição")});
    return localizaEscolha(jur, QStringLiteral("cod_jur"), chave);
}

bool ProcuraCentroCusto(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return false;
    db::Table& cen = componente("TbCen");
    cen.setIndexFieldNames(QStringLiteral("cod_cen"));
    if (cen.locate(QStringLiteral("cod_cen"), {texto}))
        return true;
    cen.setIndexFieldNames(QStringLiteral("nom_cen"));
    if (cen.locate(QStringLiteral("nom_cen"), {texto}))
        return true;
    return escolhePorNome({cen, "cod_cen", "nom_cen", "Pesquisa de Centro de Custos"}, texto);
}

QString DescricaoContaAtual(const QString& tipo) {
    if (tipo != QLatin1String("F") && tipo != QLatin1String("G"))
        return {};
    db::Table& plano = componente(tipo == QLatin1String("F") ? "TbPla" : "TbPlaG");
    return FormataReduzido(int(plano.field(QStringLiteral("cdr_pla")).asInteger()),
                           configuracaoDaEmpresa().codifica()) +
           QStringLiteral("  ") + plano.field(QStringLiteral("nom_pla")).asString().trimmed();
}
