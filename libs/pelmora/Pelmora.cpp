// The listings library: each export shows the rows of the registry table the
// calling window lists in the program's own print preview, from which the
// operator prints them or saves them as PDF.
//
// The tables handed over are the program's cursors (db::Table). The library
// does not move them (the window's grid stays where it is): it takes their
// folder and table name and reads the rows with a cursor of its own. The
// registries the argument list does not hand over (histories, cost centres,
// ...) are opened by name in the folder they live in. Column captions and the
// title come from the data dictionary of the system folder (TbStr, TbStrD);
// a field the dictionary does not describe is headed by its own name.
//
// The library carries its own copy of the storage layer (linked privately,
// so it never mixes with the program's), opens the folders only for the
// length of a call and leaves nothing open when it returns.
//
// Direct to PDF: with CONTAB_PASTA_LISTAGENS set, no window opens and the
// listing is written to a new PDF file in that folder (libs/impressao/Previa.h).

#include "core/BibliotecasAbi.h"
#include "libs/impressao/Logotipo.h"
#include "libs/impressao/Previa.h"
#include "libs/impressao/TextoImpresso.h"
#include "libs/pelmora/Listagem.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>

#include <dlfcn.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString texto(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// The routines of the callback set the listings use.
struct Servicos {
    ContabFn_TrataErro trataErro = nullptr;
    ContabFn_PrimeiraLetraMaiuscula primeiraLetraMaiuscula = nullptr;
    // The main window's keys, kept out of the preview while it is open.
    ContabFn_SuspendeAtalhos suspende = nullptr;
    ContabFn_RestauraAtalhos restaura = nullptr;
    QString pastaPdf; // the company's folder, where the preview proposes the PDF

    void erro(const QString& passo, const QString& falha) const {
        if (trataErro)
            trataErro(passo.toUtf8().constData(), falha.toUtf8().constData());
        else // the suppliers' list hands over no error routine
            qWarning("%s %s", qUtf8Printable(passo), qUtf8Printable(falha));
    }

    QString maiuscula(const QString& s) const {
        if (!primeiraLetraMaiuscula || s.isEmpty())
            return s;
        const QByteArray entrada = s.toUtf8();
        std::vector<char> saida(size_t(entrada.size()) * 2 + 16);
        size_t n = primeiraLetraMaiuscula(entrada.constData(), saida.data(), saida.size());
        if (n >= saida.size()) {
            saida.resize(n + 1);
            n = primeiraLetraMaiuscula(entrada.constData(), saida.data(), saida.size());
        }
        return QString::fromUtf8(saida.data());
    }
};

// The table a listing prints: a cursor of the program, or a name in a folder.
struct Origem {
    void* cursor = nullptr;
    QString pasta;
    QString nome;
};

Origem doCursor(void* cursor) {
    return {cursor, {}, {}};
}

Origem peloNome(const QString& pasta, const char* nome) {
    return {nullptr, pasta, QString::fromLatin1(nome)};
}

QString semExtensao(QString nome) {
    if (nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        nome.chop(3);
    return nome;
}

// The system folder: the one the system data module's tables live in, else
// the data folder's "Tabelas".
QString pastaDoSistema(void* tabelaDoSistema, const char* diretorioRaiz) {
    if (tabelaDoSistema)
        return static_cast<const db::Table*>(tabelaDoSistema)->databaseName();
    if (diretorioRaiz && *diretorioRaiz)
        return paths::join(texto(diretorioRaiz), QStringLiteral("Tabelas"));
    return {};
}

// Fields that do not belong on paper: pictures, passwords (the operators'
// hashes, the company's password for the municipal tax system: the "sen_"
// fields) and the record signature (who is editing the row right now).
bool ficaDeFora(const db::FieldInfo& campo) {
    if (campo.type == db::FieldType::Blob)
        return true;
    const QString nome = campo.name.toLower();
    return nome.startsWith(QLatin1String("sen_")) || nome == QLatin1String("ass_opr");
}

QString valorImpresso(db::Field campo) {
    if (campo.isNull())
        return {};
    switch (campo.type()) {
    case db::FieldType::Logical:
        return campo.asBoolean() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case db::FieldType::Memo:
        return campo.asString().simplified();
    default:
        return campo.displayText();
    }
}

// The table's caption and its fields' captions from the dictionary rows of
// the system folder; empty when the folder has no dictionary.
struct Legendas {
    QString tabela;
    QHash<QString, QString> campos; // field name in lower case -> caption
};

Legendas legendasDoDicionario(const QString& pastaSistema, const QString& tabela) {
    Legendas l;
    if (pastaSistema.isEmpty())
        return l;
    auto& base = db::Database::instance();
    const QString chave = tabela.toUpper();
    if (base.exists(pastaSistema, QStringLiteral("TbStr"))) {
        db::Table str;
        str.setDatabaseName(pastaSistema);
        str.setTableName(QStringLiteral("TbStr"));
        str.open();
        str.setIndexFieldNames(QStringLiteral("tab_str"));
        if (str.findKey({chave}))
            l.tabela = str.field(QStringLiteral("nom_str")).asString().trimmed();
    }
    if (base.exists(pastaSistema, QStringLiteral("TbStrD"))) {
        db::Table strD;
        strD.setDatabaseName(pastaSistema);
        strD.setTableName(QStringLiteral("TbStrD"));
        strD.open();
        strD.setIndexFieldNames(QStringLiteral("tab_str;Tip_Str;seq_str"));
        strD.setRange({chave, QStringLiteral("C")}, {chave, QStringLiteral("C")});
        for (strD.first(); !strD.eof(); strD.next()) {
            const QString legenda = strD.field(QStringLiteral("des_str")).asString().trimmed();
            if (!legenda.isEmpty())
                l.campos.insert(strD.field(QStringLiteral("cam_str")).asString().trimmed().toLower(),
                                legenda);
        }
    }
    return l;
}

pelmora::Listagem leTabela(const Origem& origem, const QString& pastaSistema, const Servicos& servicos) {
    QString pasta = origem.pasta;
    QString nome = origem.nome;
    if (origem.cursor) {
        const auto* cursor = static_cast<const db::Table*>(origem.cursor);
        pasta = cursor->databaseName();
        nome = cursor->tableName();
    }
    nome = semExtensao(nome.trimmed());
    if (pasta.isEmpty() || nome.isEmpty())
        throw std::runtime_error("A tabela a listar não foi informada.");

    const Legendas legendas = legendasDoDicionario(pastaSistema, nome);
    pelmora::Listagem listagem;
    listagem.titulo = legendas.tabela.isEmpty() ? nome : servicos.maiuscula(legendas.tabela);

    db::Table tabela;
    tabela.setDatabaseName(pasta);
    tabela.setTableName(nome);
    tabela.open();
    QList<int> campos;
    for (int i = 0; i < tabela.fieldCount(); ++i) {
        const db::FieldInfo& info = tabela.fieldInfos().at(i);
        if (ficaDeFora(info))
            continue;
        campos.append(i);
        listagem.colunas.append(
            {legendas.campos.value(info.name.toLower(), info.name), db::isNumeric(info.type)});
    }
    for (tabela.first(); !tabela.eof(); tabela.next()) {
        QStringList linha;
        linha.reserve(campos.size());
        for (int i : campos)
            linha.append(valorImpresso(tabela.field(i)));
        listagem.linhas.append(linha);
    }
    return listagem;
}

class AtalhosSuspensosDaListagem {
public:
    explicit AtalhosSuspensosDaListagem(const Servicos& s) : restaura_(s.restaura) {
        if (s.suspende)
            s.suspende();
    }
    ~AtalhosSuspensosDaListagem() {
        if (restaura_)
            restaura_();
    }
    AtalhosSuspensosDaListagem(const AtalhosSuspensosDaListagem&) = delete;
    AtalhosSuspensosDaListagem& operator=(const AtalhosSuspensosDaListagem&) = delete;

private:
    ContabFn_RestauraAtalhos restaura_;
};

// The working company's logo for the listings' header: its row in the
// system folder's company table, found by the company folder's number. A
// call that names no company folder prints none.
QImage logotipoDe(void* tbEmp, const QString& pastaSistema, const char* diretorioEmpresa) {
    const QString tabela =
        tbEmp ? semExtensao(static_cast<const db::Table*>(tbEmp)->tableName().trimmed()) : QStringLiteral("TbEmp");
    return impressao::logotipoDaEmpresa(pastaSistema, tabela,
                                        impressao::codigoDaPastaEmpresa(texto(diretorioEmpresa)));
}

// Whether the listing goes to the text printer: asked, as the books' are,
// by "modo=texto" among the report parameters.
bool listagemEmModoTexto() {
    for (const QString& par :
         qEnvironmentVariable("CONTAB_PARAMETROS_RELATORIO").split(u';', Qt::SkipEmptyParts))
        if (par.section(u'=', 0, 0).trimmed().compare(QLatin1String("modo"), Qt::CaseInsensitive) == 0)
            return par.section(u'=', 1).trimmed().compare(QLatin1String("texto"), Qt::CaseInsensitive) == 0;
    return false;
}

// How a listing's preview holds the program: modal, or left open beside it.
enum class Previa { Modal, Solta };

// The library stays loaded for the rest of the program's life: a preview
// left open runs its code after the call returned, and the program may
// release the library meanwhile (a registry window closing).
void fixaBiblioteca() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&fixaBiblioteca), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// A listing left open in its preview: the rows are the preview's own, the
// program's keys kept out of it only while it is the active window.
void listaSolta(const impressao::Impresso& impresso, pelmora::Listagem listagem, const Servicos& servicos,
                const QString& passo) {
    fixaBiblioteca();
    auto dados = std::make_shared<const pelmora::Listagem>(std::move(listagem));
    impressao::abrePreviaSolta(
        impresso,
        [dados](QPagedPaintDevice* d) {
            pelmora::imprime(*dados, d);
            return 0;
        },
        [servicos](bool ativa) {
            if (ativa && servicos.suspende)
                servicos.suspende();
            else if (!ativa && servicos.restaura)
                servicos.restaura();
        },
        [servicos, passo](const QString& falha) { servicos.erro(passo, falha); });
}

// Shows one listing read by `le`, the logo in its header, in the print
// preview (or writes it in direct mode). With the program's text printer
// (`configura`) the preview offers it too, and in direct mode with text mode
// asked the listing is printed there instead. Nothing leaves as an exception:
// the caller is C.
void lista(const char* exportacao, const std::function<pelmora::Listagem()>& le, const Servicos& servicos,
           const std::function<QImage()>& logotipo = {}, ContabFn_ConfiguraImpressora configura = nullptr,
           Previa modo = Previa::Modal) {
    QString passo = QStringLiteral("Erro ao gerar a listagem.");
    try {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("A listagem precisa da interface gráfica do programa.");
        pelmora::Listagem listagem = le();
        passo = QStringLiteral("Erro ao gerar a listagem de %1.").arg(listagem.titulo);
        // On the text printer: the pages printed, or nothing (the operator told
        // why); a success is told only where a window can show it.
        const auto emModoTexto = [&](QWidget* janela) -> std::optional<int> {
            try {
                const QStringList paginas = pelmora::paginasDeTexto(listagem);
                const impressao::ResultadoTexto r =
                    impressao::imprimeNaImpressoraDoPrograma(configura, paginas);
                if (r.impresso) {
                    if (janela)
                        QMessageBox::information(janela, listagem.titulo, r.mensagem);
                    return int(paginas.size());
                }
                servicos.erro(
                    QStringLiteral("A listagem de %1 não foi impressa em modo texto.").arg(listagem.titulo),
                    r.mensagem);
            } catch (const std::exception& e) {
                servicos.erro(passo, QString::fromUtf8(e.what()));
            }
            return std::nullopt;
        };
        if (configura && listagemEmModoTexto()) {
            db::Database::instance().closeAll();
            emModoTexto(nullptr);
            return;
        }
        if (logotipo)
            listagem.logotipo = logotipo();
        // The tables are read: nothing stays open while the preview is.
        db::Database::instance().closeAll();
        impressao::Impresso impresso;
        impresso.titulo = listagem.titulo;
        impresso.nomeArquivo = QString::fromLatin1(exportacao).mid(1); // "Listagem_Cli"
        impresso.pagina = pelmora::leiauteDaPagina(listagem.formato);
        impresso.criador = QStringLiteral("Pelmora");
        impresso.pastaPdf = servicos.pastaPdf;
        const impressao::Pintura pinta = [&](QPagedPaintDevice* d) {
            pelmora::imprime(listagem, d);
            return 0;
        };
        const QString direto = impressao::pastaDoModoDireto("CONTAB_PASTA_LISTAGENS");
        if (!direto.isEmpty()) {
            impressao::gravaPdf(impresso, impressao::novoArquivoPdf(direto, impresso.nomeArquivo), pinta);
            return;
        }
        if (modo == Previa::Solta) {
            listaSolta(impresso, std::move(listagem), servicos, passo);
            return;
        }
        // The text printer beside the paper, for the listings it serves.
        impressao::ImpressaoTexto emTexto;
        if (configura)
            emTexto = emModoTexto;
        const AtalhosSuspensosDaListagem atalhos(servicos);
        const impressao::ResultadoPrevia r = impressao::mostraPrevia(impresso, pinta, emTexto);
        if (r.falha)
            servicos.erro(passo, *r.falha);
        return;
    } catch (const std::exception& e) {
        servicos.erro(passo, QString::fromUtf8(e.what()));
    } catch (...) {
        servicos.erro(passo, QStringLiteral("Falha desconhecida."));
    }
    try {
        db::Database::instance().closeAll();
    } catch (...) {
    }
}

// The listing of one table's rows.
void lista(const char* exportacao, const Origem& origem, const QString& pastaSistema,
           const Servicos& servicos, const std::function<QImage()>& logotipo = {},
           ContabFn_ConfiguraImpressora configura = nullptr) {
    lista(
        exportacao, [&] { return leTabela(origem, pastaSistema, servicos); }, servicos, logotipo, configura);
}

// A statement model: each line (code, description, origin) followed by its
// links, each with the linked account's name (origin 1) or the linked line's
// description (origin 2). Read from the folders and names of the program's
// line, link and chart cursors; the line and link tables' first columns are
// the code, description and origin, and the owning line and the linked item.
pelmora::Listagem leModelo(const QString& sigla, void* linhas, void* vinculos, void* plano) {
    auto abre = [](void* cursor, db::Table& t) {
        const auto* c = static_cast<const db::Table*>(cursor);
        if (!c || c->databaseName().isEmpty() || c->tableName().isEmpty())
            throw std::runtime_error("A tabela a listar não foi informada.");
        t.setDatabaseName(c->databaseName());
        t.setTableName(semExtensao(c->tableName()));
        t.open();
    };
    db::Table tLinhas, tVinculos;
    abre(linhas, tLinhas);
    abre(vinculos, tVinculos);
    QHash<QString, QString> contas;
    if (plano) {
        db::Table tPlano;
        abre(plano, tPlano);
        for (tPlano.first(); !tPlano.eof(); tPlano.next())
            contas.insert(tPlano.field(QStringLiteral("cde_pla")).asString(),
                          tPlano.field(QStringLiteral("nom_pla")).asString());
    }
    QHash<QString, QString> descricoes;
    tLinhas.setIndexFieldNames(tLinhas.fieldInfos().at(0).name);
    for (tLinhas.first(); !tLinhas.eof(); tLinhas.next())
        descricoes.insert(tLinhas.field(0).asString(), tLinhas.field(1).asString());
    QHash<QString, QStringList> itens;
    tVinculos.setIndexFieldNames(tVinculos.fieldInfos().at(0).name + u';' + tVinculos.fieldInfos().at(1).name);
    for (tVinculos.first(); !tVinculos.eof(); tVinculos.next())
        itens[tVinculos.field(0).asString()] << tVinculos.field(1).asString();

    static const char* const origens[] = {"Nenhum", "Plano de Contas", "Demonstrativo"};
    pelmora::Listagem listagem;
    listagem.titulo = QStringLiteral("Modelo do ") + sigla;
    for (const char* c : {"Código", "Descrição", "Origem", "Vínculo", "Descrição do vínculo"})
        listagem.colunas.append({QString::fromUtf8(c), false});
    for (tLinhas.first(); !tLinhas.eof(); tLinhas.next()) {
        const QString codigo = tLinhas.field(0).asString();
        const int origem = tLinhas.field(2).asString().trimmed().toInt();
        listagem.linhas.append({codigo, tLinhas.field(1).asString(),
                                QString::fromUtf8(origens[origem >= 0 && origem <= 2 ? origem : 0]), {}, {}});
        if (origem != 1 && origem != 2)
            continue;
        for (const QString& item : itens.value(codigo))
            listagem.linhas.append({{}, {}, {}, item, (origem == 1 ? contas : descricoes).value(item)});
    }
    return listagem;
}

QString pastaDoPdf(const char* diretorioEmpresa) {
    const QString pasta = texto(diretorioEmpresa);
    return pasta.isEmpty() ? QString() : paths::resolve(pasta);
}

// The routines every block hands over; the error routine where it has one.
template <class Args> Servicos servicosSemErro(const Args* a) {
    return {nullptr, a->PrimeiraLetraMaiuscula, a->SuspendeAtalhos, a->RestauraAtalhos,
            pastaDoPdf(a->DiretorioEmpresa)};
}
template <class Args> Servicos servicosDe(const Args* a) {
    Servicos s = servicosSemErro(a);
    s.trataErro = a->TrataErro;
    return s;
}

QString pastaSistemaDe(const ArgsListagem* a) {
    return pastaDoSistema(a->P_TbEmp, a->DiretorioRaiz);
}

// The nine registries that share one argument list.
void listaCadastro(const char* exportacao, const ArgsListagem* a, const Origem& origem) {
    const QString sistema = pastaSistemaDe(a);
    lista(exportacao, origem, sistema, servicosDe(a),
          [&] { return logotipoDe(a->P_TbEmp, sistema, a->DiretorioEmpresa); });
}

// The argument blocks that name the system's company table and the company folder.
template <class Args> std::function<QImage()> logotipoDoBloco(const Args* a) {
    return [a] { return logotipoDe(a->P_TbEmp, pastaDoSistema(a->P_TbEmp, nullptr), a->DiretorioEmpresa); };
}

} // namespace

#define PELMORA_EXPORTA extern "C" __attribute__((visibility("default")))

PELMORA_EXPORTA void fListagem_Emp(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_Emp", a, doCursor(a->P_TbEmp));
}
PELMORA_EXPORTA void fListagem_Opr(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_Opr", a, doCursor(a->P_TbOpr));
}
PELMORA_EXPORTA void fListagem_Niv(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_Niv", a, peloNome(pastaSistemaDe(a), "TbNiv"));
}
PELMORA_EXPORTA void fListagem_Ctd(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_Ctd", a, peloNome(pastaSistemaDe(a), "TbCtd"));
}
PELMORA_EXPORTA void fListagem_His(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_His", a, peloNome(texto(a->DiretorioCentral), "TbHis"));
}
PELMORA_EXPORTA void fListagem_Cen(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_Cen", a, peloNome(texto(a->DiretorioCentral), "TbCen"));
}
PELMORA_EXPORTA void fListagem_ReD(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_ReD", a, peloNome(texto(a->DiretorioCentral), "TbReD"));
}
PELMORA_EXPORTA void fListagem_Ban(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_Ban", a, peloNome(texto(a->DiretorioCentral), "TbBan"));
}
PELMORA_EXPORTA void fListagem_Lot(const ArgsListagem* a) {
    if (a)
        listaCadastro("fListagem_Lot", a, peloNome(texto(a->DiretorioEmpresa), "TbCtl"));
}

PELMORA_EXPORTA void fListagem_For(const ArgsListagemFor* a) {
    if (!a)
        return;
    lista("fListagem_For", peloNome(texto(a->DiretorioCentral), "TbFor"), pastaDoSistema(a->P_TbEmp, nullptr),
          servicosSemErro(a), logotipoDoBloco(a));
}
PELMORA_EXPORTA void fListagem_Cli(const ArgsListagemCli* a) {
    if (a)
        lista("fListagem_Cli", doCursor(a->E_TbCli), pastaDoSistema(a->P_TbEmp, nullptr), servicosDe(a),
              logotipoDoBloco(a));
}
PELMORA_EXPORTA void fListagem_Pla(const ArgsListagemPla* a) {
    if (a)
        lista("fListagem_Pla", doCursor(a->E_TbPla), pastaDoSistema(a->P_TbEmp, nullptr), servicosDe(a),
              logotipoDoBloco(a), a->ConfiguraImpressora);
}
PELMORA_EXPORTA void fListagem_PlaG(const ArgsListagemPlaG* a) {
    if (a)
        lista("fListagem_PlaG", doCursor(a->E_TbPlaG), pastaDoSistema(a->P_TbEmp, nullptr), servicosDe(a),
              logotipoDoBloco(a));
}
// The calling editor's statement model, its lines with their links (0 DRE,
// 1 DELPA, 2 DOAR, 3 DMPL, 4 DVCC).
PELMORA_EXPORTA void fListagem_Demo(const ArgsListagemDemo* a) {
    if (!a)
        return;
    void* const linhas[] = {a->E_TbDREM, a->E_TbDELPAM, a->E_TbDOARM, a->E_TbDMPLM, a->E_TbDVCCM};
    const Servicos servicos = servicosDe(a);
    if (a->TipoDemonstrativo < 0 || a->TipoDemonstrativo > 4) {
        servicos.erro(QStringLiteral("Erro ao gerar a listagem."),
                      QStringLiteral("Demonstrativo desconhecido: %1.").arg(a->TipoDemonstrativo));
        return;
    }
    static const char* const siglas[] = {"DRE", "DELPA", "DOAR", "DMPL", "DVCC"};
    void* const vinculos[] = {a->E_TbDRED, a->E_TBDELPAD, a->E_TbDOARD, a->E_TbDMPLD, a->E_TbDVCCD};
    const int t = a->TipoDemonstrativo;
    lista(
        "fListagem_Demo",
        [&] { return leModelo(QString::fromLatin1(siglas[t]), linhas[t], vinculos[t], a->E_TbPla); },
        servicos, logotipoDoBloco(a));
}

// A listing handed over as texts: the table imports' record list, laid out
// as that report is (its page, header, columns and foot), the working
// company's logo at the left of the header, shown in a preview that leaves
// the program usable (maximised, not modal): the call returns at once.
PELMORA_EXPORTA void fListagem_Importacao(const ArgsListagemTextos* a) {
    if (!a)
        return;
    lista(
        "fListagem_Importacao",
        [&] {
            pelmora::Listagem l;
            l.formato = pelmora::formatoImportacao();
            l.titulo = texto(a->Titulo);
            l.periodo = texto(a->Periodo);
            // A caption that begins with a line break starts the record's next line.
            for (const QString& c : texto(a->Colunas).split(u'\t')) {
                const bool novaLinha = c.startsWith(u'\n');
                pelmora::Coluna coluna{novaLinha ? c.mid(1) : c, false, novaLinha};
                // The codes centred, the amount on the right.
                coluna.centrada = coluna.titulo == QStringLiteral("Cód. Origem") ||
                                  coluna.titulo == QStringLiteral("Cód. Destino");
                coluna.aDireita = coluna.titulo == QStringLiteral("Valor");
                l.colunas.append(coluna);
            }
            for (const QString& linha : texto(a->Linhas).split(u'\n', Qt::SkipEmptyParts))
                l.linhas.append(linha.split(u'\t'));
            l.rodape = texto(a->Resumo).split(u'\n', Qt::SkipEmptyParts);
            return l;
        },
        servicosDe(a), logotipoDoBloco(a), nullptr, Previa::Solta);
}
