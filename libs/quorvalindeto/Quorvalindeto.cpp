// The books and statements library: every export the program calls, each
// with its own argument block (core/BibliotecasAbi.h).
//
// A book asks for its period and options in a small dialog, then shows a
// print preview from which the operator prints it or saves it as PDF. The
// figures are summed from the journal itself while the pages are written
// (libs/quorvalindeto/Livros.h).
//
// The tables handed over are the program's cursors: the library takes their
// folder and table name and reads with cursors of its own (its private copy
// of the storage layer, linked so that it never mixes with the program's),
// and leaves no folder open when it returns. The journal, which no argument
// list hands over, is read from the company folder.
//
// Direct to PDF: with CONTAB_PASTA_RELATORIOS set, no window opens; the
// parameters come from CONTAB_PARAMETROS_RELATORIO ("inicio=01/01/2024;
// fim=31/12/2024;conta_inicial=...;conta_final=...;encerramento=N;pagina=3")
// and the document is written to a new PDF file in that folder. Without
// "pagina" a book goes on from its numbering in TbNpg. With "modo=texto" the
// book goes to the program's text printer instead.

#include "core/BibliotecasAbi.h"
#include "libs/impressao/Logotipo.h"
#include "libs/impressao/Previa.h"
#include "libs/impressao/TextoImpresso.h"
#include "libs/quorvalindeto/Impressos.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/os/Paths.h"
#include "platform/text/Dates.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/TraducaoQt.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace {

QString texto(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// The folder and table name of one of the program's cursors.
QString pastaDe(void* cursor) {
    return cursor ? static_cast<const db::Table*>(cursor)->databaseName() : QString();
}
QString tabelaDe(void* cursor) {
    QString nome = cursor ? static_cast<const db::Table*>(cursor)->tableName().trimmed() : QString();
    if (nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        nome.chop(3);
    return nome;
}

// How failures and notices reach the operator: the program's error routine
// when the argument list hands one over, else a message box of our own.
struct Avisos {
    ContabFn_TrataErro trataErro = nullptr;
    ContabFn_GravaErroSQL gravaErroSQL = nullptr;

    void mostra(const QString& passo, const QString& falha) const {
        if (trataErro) {
            trataErro(passo.toUtf8().constData(), falha.toUtf8().constData());
            return;
        }
        const QString t = falha.isEmpty() ? passo : passo + QLatin1Char('\n') + falha;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Quorvalindeto"), t);
        else
            qWarning("%s", qUtf8Printable(t));
    }

    void falhaSql(const db::Error& e) const {
        if (gravaErroSQL && !e.sqlText().isEmpty())
            gravaErroSQL(e.queryName().toUtf8().constData(), e.sqlText().toUtf8().constData(), "Quorvalindeto");
    }
};

// A date field of the books' dialogs: the program's masked date field, the
// date proposed selected whenever the field is entered, by a key or a click,
// and replaced whole by a date typed however the caret got there (a click,
// Home, End).
class CampoData : public ui::MaskEdit {
public:
    CampoData(const QDate& data, QWidget* pai, const char* nome) : ui::MaskEdit(pai) {
        setObjectName(QString::fromLatin1(nome));
        setEditMask(QString::fromLatin1(ui::DateMask));
        propose(datas::toText(data), &CampoData::entra);
    }
    // The date typed; invalid when the text is none.
    QDate data() const { return datas::fromText(text()); }

protected:
    void focusInEvent(QFocusEvent* e) override {
        ui::MaskEdit::focusInEvent(e);
        jaTeveFoco_ = true;
    }

private:
    // The library has no focus watcher of the program's: a focus-in enters
    // the field unless it comes back from a menu, or from another window or
    // program to a field that had it (the dialog opening on the field is
    // its first focus, an entering).
    static bool entra(const QWidget* campo, Qt::FocusReason motivo) {
        if (motivo == Qt::PopupFocusReason)
            return false;
        return motivo != Qt::ActiveWindowFocusReason || !static_cast<const CampoData*>(campo)->jaTeveFoco_;
    }
    bool jaTeveFoco_ = false;
};

// The dialog's dates are dates: the first that is not is refused in words,
// back in its field with its text selected for retyping.
bool datasAceitas(QWidget* dialogo, const QString& titulo, std::initializer_list<CampoData*> campos) {
    for (CampoData* campo : campos) {
        if (campo->data().isValid())
            continue;
        QMessageBox::information(dialogo, titulo, QStringLiteral("Data inválida!"));
        campo->setFocus(Qt::OtherFocusReason);
        campo->selectAll();
        return false;
    }
    return true;
}

// Keeps the main window's keys out of the library's own windows while they are open.
class AtalhosSuspensos {
public:
    AtalhosSuspensos(ContabFn_SuspendeAtalhos suspende, ContabFn_RestauraAtalhos restaura) : restaura_(restaura) {
        if (suspende)
            suspende();
    }
    ~AtalhosSuspensos() {
        if (restaura_)
            restaura_();
    }

private:
    ContabFn_RestauraAtalhos restaura_;
};

// Where the company's row of TbEmp lives: the system folder (the handed
// component's, else the data folder's "Tabelas"), the table and the company
// folder's number ("Tabelas/001" is company 1, whichever separator).
struct LinhaDaEmpresa {
    QString sistema, tabela;
    int codigo = 0;
};

LinhaDaEmpresa linhaDaEmpresa(void* tbEmp, const char* diretorioRaiz, const char* diretorioEmpresa) {
    LinhaDaEmpresa l;
    l.sistema = pastaDe(tbEmp);
    if (l.sistema.isEmpty() && diretorioRaiz && *diretorioRaiz)
        l.sistema = paths::join(texto(diretorioRaiz), QStringLiteral("Tabelas"));
    l.tabela = tbEmp ? tabelaDe(tbEmp) : QStringLiteral("TbEmp");
    l.codigo = impressao::codigoDaPastaEmpresa(texto(diretorioEmpresa));
    return l;
}

// Opens `emp` on the company's row; false when there is none.
bool abreLinhaDaEmpresa(db::Table& emp, const LinhaDaEmpresa& l) {
    if (l.sistema.isEmpty() || l.codigo <= 0 || !db::Database::instance().exists(l.sistema, l.tabela))
        return false;
    emp.setDatabaseName(l.sistema);
    emp.setTableName(l.tabela);
    emp.open();
    emp.setIndexFieldNames(QStringLiteral("cod_emp"));
    return emp.findKey({l.codigo});
}

// The company's header: its name and document from its row, with its logo.
livros::Cabecalho cabecalhoDaEmpresa(void* tbEmp, const char* diretorioRaiz, const char* diretorioEmpresa) {
    livros::Cabecalho c;
    const LinhaDaEmpresa l = linhaDaEmpresa(tbEmp, diretorioRaiz, diretorioEmpresa);
    {
        db::Table emp;
        if (!abreLinhaDaEmpresa(emp, l))
            return c;
        c.empresa = emp.field(QStringLiteral("nom_emp")).asString().trimmed();
        c.cnpj = emp.field(QStringLiteral("cgc_emp")).asString().trimmed();
        if (c.cnpj.isEmpty())
            c.cnpj = emp.field(QStringLiteral("cpf_emp")).asString().trimmed();
    }
    c.logotipo = impressao::logotipoDaEmpresa(l.sistema, l.tabela, l.codigo);
    return c;
}

// What the operator chooses before a book is printed.
struct Pedido {
    QDate inicio, fim;
    QString contaInicial, contaFinal;
    bool encerramentos = true;
    int pagina = 1;
    bool modoTexto = false; // to the text printer instead of paper
};

// The book's page numbering (TbNpg of the company folder: one row per book,
// 1 the diary, 2 the ledger, with the last page printed). The program hands
// its TbNpg component, which names no folder until a window opens it: the
// company folder is then the one.
struct Numeracao {
    QString pasta, tabela;
};
std::optional<Numeracao> ondeNumeracao(void* tbNpg, const char* diretorioEmpresa) {
    Numeracao n{pastaDe(tbNpg), tabelaDe(tbNpg)};
    if (n.pasta.isEmpty())
        n.pasta = texto(diretorioEmpresa);
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!nome.match(n.tabela).hasMatch())
        n.tabela = QStringLiteral("TbNpg");
    if (n.pasta.isEmpty() || !db::Database::instance().exists(n.pasta, n.tabela))
        return std::nullopt;
    return n;
}

// The book's last page stored (0 when it has none yet, or no numbering table).
int ultimaPagina(void* tbNpg, const char* diretorioEmpresa, int livro) {
    const std::optional<Numeracao> onde = ondeNumeracao(tbNpg, diretorioEmpresa);
    if (!onde)
        return 0;
    const Numeracao& n = *onde;
    db::Table npg;
    npg.setDatabaseName(n.pasta);
    npg.setTableName(n.tabela);
    npg.open();
    npg.setIndexFieldNames(QStringLiteral("cod_npg"));
    if (!npg.findKey({livro}))
        return 0;
    return int(std::max<qint64>(0, npg.field(QStringLiteral("pag_npg")).asInteger()));
}

// After a printing the book's row keeps its last page, in one write unit and
// only where it still holds the page read before the printing (`lida`): the
// last page stored is answered when another station moved it meanwhile,
// nothing when this printing's last page was stored.
std::optional<int> guardaUltimaPagina(void* tbNpg, const char* diretorioEmpresa, int livro, int lida, int ultima) {
    const std::optional<Numeracao> onde = ondeNumeracao(tbNpg, diretorioEmpresa);
    if (!onde)
        throw std::runtime_error("A empresa não tem a tabela de numeração de páginas dos livros (TbNpg).");
    const Numeracao& n = *onde;
    db::WriteUnit unidade(n.pasta);
    db::Query atualiza;
    atualiza.setDatabaseName(n.pasta);
    atualiza.setSql(QStringLiteral("UPDATE %1 SET pag_npg = :ultima WHERE cod_npg = :livro AND "
                                   "COALESCE(pag_npg, 0) = :lida")
                        .arg(n.tabela));
    atualiza.setParam(QStringLiteral("ultima"), ultima);
    atualiza.setParam(QStringLiteral("livro"), livro);
    atualiza.setParam(QStringLiteral("lida"), lida);
    if (atualiza.exec() == 0) {
        db::Table npg;
        npg.setDatabaseName(n.pasta);
        npg.setTableName(n.tabela);
        npg.open();
        npg.setIndexFieldNames(QStringLiteral("cod_npg"));
        if (npg.findKey({livro}))
            return int(std::max<qint64>(0, npg.field(QStringLiteral("pag_npg")).asInteger()));
        if (lida != 0)
            return 0; // the row was taken away meanwhile
        npg.append();
        npg.field(QStringLiteral("cod_npg")).setInteger(livro);
        npg.field(QStringLiteral("des_npg")).setString(livro == 1 ? QStringLiteral("DIARIO") : QStringLiteral("RAZAO"));
        npg.field(QStringLiteral("pag_npg")).setInteger(ultima);
        if (!npg.post())
            throw std::runtime_error("Não foi possível atualizar a numeração de páginas do livro.");
    }
    unidade.commit();
    return std::nullopt;
}

bool modoDireto() {
    return !impressao::pastaDoModoDireto("CONTAB_PASTA_RELATORIOS").isEmpty();
}

Pedido pedidoDoAmbiente(int pagina) {
    Pedido p;
    p.pagina = pagina;
    p.inicio = QDate(QDate::currentDate().year(), 1, 1);
    p.fim = QDate(QDate::currentDate().year(), 12, 31);
    const QString t = qEnvironmentVariable("CONTAB_PARAMETROS_RELATORIO");
    for (const QString& par : t.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString chave = par.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const QString valor = par.section(QLatin1Char('='), 1).trimmed();
        if (chave == QLatin1String("inicio"))
            p.inicio = datas::fromText(valor);
        else if (chave == QLatin1String("fim"))
            p.fim = datas::fromText(valor);
        else if (chave == QLatin1String("conta_inicial"))
            p.contaInicial = valor;
        else if (chave == QLatin1String("conta_final"))
            p.contaFinal = valor;
        else if (chave == QLatin1String("encerramento"))
            p.encerramentos = valor.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
        else if (chave == QLatin1String("pagina"))
            p.pagina = std::max(1, valor.toInt());
        else if (chave == QLatin1String("modo"))
            p.modoTexto = valor.compare(QLatin1String("texto"), Qt::CaseInsensitive) == 0;
    }
    return p;
}

// The parameter dialog; nothing when the operator gives up.
std::optional<Pedido> pedeAoOperador(const QString& titulo, bool comContas, int primeiraPagina) {
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("TForParametrosLivro"));
    dlg.setWindowTitle(titulo);
    auto* form = new QFormLayout(&dlg);
    const int ano = QDate::currentDate().year();
    auto* inicio = new CampoData(QDate(ano, 1, 1), &dlg, "Ed_Inicio");
    auto* fim = new CampoData(QDate(ano, 12, 31), &dlg, "Ed_Fim");
    form->addRow(QStringLiteral("Data inicial:"), inicio);
    form->addRow(QStringLiteral("Data final:"), fim);
    QLineEdit* contaInicial = nullptr;
    QLineEdit* contaFinal = nullptr;
    if (comContas) {
        contaInicial = new QLineEdit(&dlg);
        contaInicial->setObjectName(QStringLiteral("Ed_ContaInicial"));
        contaFinal = new QLineEdit(&dlg);
        contaFinal->setObjectName(QStringLiteral("Ed_ContaFinal"));
        contaInicial->setPlaceholderText(QStringLiteral("todas"));
        contaFinal->setPlaceholderText(QStringLiteral("todas"));
        form->addRow(QStringLiteral("Conta inicial:"), contaInicial);
        form->addRow(QStringLiteral("Conta final:"), contaFinal);
    }
    auto* encerramento = new QCheckBox(QStringLiteral("Incluir os lançamentos de encerramento"), &dlg);
    encerramento->setObjectName(QStringLiteral("Cb_Encerramento"));
    encerramento->setChecked(true);
    form->addRow(encerramento);
    auto* pagina = new QSpinBox(&dlg);
    pagina->setObjectName(QStringLiteral("Ed_Pagina"));
    pagina->setRange(1, 999999);
    pagina->setValue(primeiraPagina);
    form->addRow(QStringLiteral("Primeira página:"), pagina);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Bt_Ok"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    botoes->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Bt_Sair"));
    form->addRow(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dlg, [&] {
        if (!datasAceitas(&dlg, titulo, {inicio, fim}))
            return;
        if (fim->data() < inicio->data()) {
            QMessageBox::information(&dlg, titulo, QStringLiteral("A data final é anterior à data inicial!"));
            fim->setFocus();
            return;
        }
        dlg.accept();
    });
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    Pedido p;
    p.inicio = inicio->data();
    p.fim = fim->data();
    if (contaInicial)
        p.contaInicial = contaInicial->text().trimmed();
    if (contaFinal)
        p.contaFinal = contaFinal->text().trimmed();
    p.encerramentos = encerramento->isChecked();
    p.pagina = pagina->value();
    return p;
}

QString novoArquivo(const QString& base) {
    return impressao::novoArquivoPdf(impressao::pastaDoModoDireto("CONTAB_PASTA_RELATORIOS"), base);
}

const QMarginsF Margens(12, 10, 10, 10);

// One book: its parameters, its tables and the way it prints.
struct Livro {
    const char* nomeArquivo = ""; // "Balancete"
    QString titulo;
    bool comContas = false;
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    Avisos avisos;
    ContabFn_SuspendeAtalhos suspende = nullptr;
    ContabFn_RestauraAtalhos restaura = nullptr;
    // Fills the scope's tables and the header from the argument block.
    std::function<livros::Parametros()> contexto;
    // Writes the book, answering the pages written.
    std::function<int(livros::Destino, const livros::Parametros&)> imprime;
    // The program's text printer (ConfiguraImpressora); null: the book has no text mode.
    ContabFn_ConfiguraImpressora configura = nullptr;
    // A listing of everything: no period to ask for.
    bool semParametros = false;
    // The book's last page stored (its numbering goes on after it); empty:
    // the book is not numbered and starts on page 1.
    std::function<int()> ultimaPagina;
    // Stores the last page printed where the numbering still holds `lida`;
    // answers the page found instead when another station moved it.
    std::function<std::optional<int>(int lida, int ultima)> guardaPaginas;
    // The folder the preview proposes for a PDF (the company's).
    QString pastaPdf;
};

// Qt's own dialogs (the print dialog, the preview's tools) in Portuguese.
void traduzQt() { ui::InstalaTraducaoQt(); }

// The book's page and names, for the preview or the PDF file.
impressao::Impresso impressoDe(const QString& titulo, const QString& nomeArquivo, const QPageLayout& pagina,
                               const QString& pastaPdf) {
    return {titulo, nomeArquivo, pagina, QStringLiteral("Quorvalindeto"), pastaPdf};
}

// The book printed in text mode on the program's text printer: true when
// every page reached it. The operator is told either way (a success only
// where a window can show it).
bool imprimeEmModoTexto(const Livro& livro, const livros::Parametros& p, int& paginas, QWidget* janela) {
    livros::SaidaTexto saida;
    paginas = livro.imprime(&saida, p);
    const impressao::ResultadoTexto r =
        impressao::imprimeNaImpressoraDoPrograma(livro.configura, saida.paginas);
    if (!r.impresso)
        livro.avisos.mostra(QStringLiteral("O %1 não foi impresso em modo texto.").arg(livro.titulo),
                            r.mensagem);
    else if (janela)
        QMessageBox::information(janela, livro.titulo, r.mensagem);
    return r.impresso;
}

void executa(const Livro& livro) {
    QString passo = QStringLiteral("Erro ao gerar o relatório %1.").arg(livro.titulo);
    // Keeps the book's last page where the numbering still holds the page
    // read before the printing. A printed book whose numbering cannot be kept
    // stays printed: the operator is told. False when another station moved
    // the numbering meanwhile (the operator was told).
    const auto guarda = [&](int lida, int ultima) {
        if (!livro.guardaPaginas)
            return true;
        try {
            const std::optional<int> outra = livro.guardaPaginas(lida, ultima);
            if (!outra)
                return true;
            livro.avisos.mostra(
                QStringLiteral("A numeração de páginas do %1 foi alterada em outro computador enquanto este a "
                               "imprimia: a última página guardada agora é a %2. Imprima de novo a partir da "
                               "página %3.")
                    .arg(livro.titulo)
                    .arg(*outra)
                    .arg(*outra + 1),
                QString());
            return false;
        } catch (const db::Error& e) {
            livro.avisos.falhaSql(e);
            livro.avisos.mostra(QStringLiteral("Erro ao atualizar a numeração de páginas do livro."),
                                QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            livro.avisos.mostra(QStringLiteral("Erro ao atualizar a numeração de páginas do livro."),
                                QString::fromUtf8(e.what()));
        }
        return true;
    };
    try {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("O relatório precisa da interface gráfica do programa.");
        traduzQt();
        // A numbering another station moved while this one printed asks again.
        for (bool deNovo = true; deNovo;) {
            deNovo = false;
            std::optional<Pedido> pedido;
            const int lida = livro.ultimaPagina ? livro.ultimaPagina() : 0;
            const int pagina = lida + 1;
            if (livro.semParametros) {
                pedido = Pedido{};
                pedido->inicio = QDate(1900, 1, 1);
                pedido->fim = QDate(9999, 12, 31);
            } else if (modoDireto()) {
                pedido = pedidoDoAmbiente(pagina);
            } else {
                AtalhosSuspensos atalhos(livro.suspende, livro.restaura);
                pedido = pedeAoOperador(livro.titulo, livro.comContas, pagina);
            }
            if (!pedido)
                break;
            livros::Parametros p = livro.contexto();
            p.escopo.inicio = pedido->inicio;
            p.escopo.fim = pedido->fim;
            p.escopo.incluiEncerramentos = pedido->encerramentos;
            p.contaInicial = pedido->contaInicial;
            p.contaFinal = pedido->contaFinal;
            p.cabecalho.titulo = livro.titulo;
            p.cabecalho.periodo = livro.semParametros ? QStringLiteral("todos")
                                                      : QStringLiteral("%1 a %2").arg(datas::toText(pedido->inicio),
                                                                                      datas::toText(pedido->fim));
            p.cabecalho.primeiraPagina = pedido->pagina;
            if (!pedido->inicio.isValid() || !pedido->fim.isValid() || pedido->fim < pedido->inicio)
                throw std::runtime_error("Período inválido.");

            const impressao::Impresso impresso = impressoDe(
                livro.titulo, QString::fromLatin1(livro.nomeArquivo),
                QPageLayout(QPageSize(QPageSize::A4), livro.orientacao, Margens, QPageLayout::Millimeter),
                livro.pastaPdf);
            if (modoDireto() && pedido->modoTexto) {
                if (!livro.configura)
                    throw std::runtime_error("Este relatório não é impresso em modo texto.");
                int paginas = 0;
                if (imprimeEmModoTexto(livro, p, paginas, nullptr))
                    guarda(lida, p.cabecalho.primeiraPagina + paginas - 1);
            } else if (modoDireto()) {
                const int paginas =
                    impressao::gravaPdf(impresso, novoArquivo(impresso.nomeArquivo),
                                        [&](QPagedPaintDevice* d) { return livro.imprime(d, p); });
                guarda(lida, p.cabecalho.primeiraPagina + paginas - 1);
            } else {
                AtalhosSuspensos atalhos(livro.suspende, livro.restaura);
                // Books the program's text printer serves offer it beside the paper.
                impressao::ImpressaoTexto emTexto;
                if (livro.configura)
                    emTexto = [&](QWidget* janela) -> std::optional<int> {
                        int paginas = 0;
                        try {
                            if (imprimeEmModoTexto(livro, p, paginas, janela))
                                return paginas;
                        } catch (const db::Error& e) {
                            livro.avisos.falhaSql(e);
                            livro.avisos.mostra(passo, QString::fromUtf8(e.what()));
                        } catch (const std::exception& e) {
                            livro.avisos.mostra(passo, QString::fromUtf8(e.what()));
                        }
                        return std::nullopt;
                    };
                const impressao::ResultadoPrevia previa = impressao::mostraPrevia(
                    impresso,
                    [&](QPagedPaintDevice* d) {
                        try {
                            return livro.imprime(d, p);
                        } catch (const db::Error& e) {
                            livro.avisos.falhaSql(e);
                            throw;
                        }
                    },
                    emTexto);
                if (previa.falha)
                    livro.avisos.mostra(passo, *previa.falha);
                else if (previa.impresso)
                    deNovo = !guarda(lida, p.cabecalho.primeiraPagina + previa.paginas - 1);
            }
        }
    } catch (const db::Error& e) {
        livro.avisos.falhaSql(e);
        livro.avisos.mostra(passo, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        livro.avisos.mostra(passo, QString::fromUtf8(e.what()));
    } catch (...) {
        livro.avisos.mostra(passo, QStringLiteral("Falha desconhecida."));
    }
    try {
        db::Database::instance().closeAll();
    } catch (...) {
    }
}

// The scope every book shares: the journal in the company folder, the chart
// the program hands over (TbPla or TbPla2), the histories in the central
// folder. A cursor that names no folder leaves the central folder the call
// names: the standard histories are never read as none for want of one.
livros::Escopo escopoDe(const char* diretorioEmpresa, const char* diretorioCentral, void* tbPla, void* tbHis) {
    livros::Escopo e;
    e.pastaEmpresa = texto(diretorioEmpresa);
    e.pastaPlano = tbPla ? pastaDe(tbPla) : texto(diretorioCentral);
    e.tabelaPlano = tbPla ? tabelaDe(tbPla) : QStringLiteral("TbPla");
    if (e.pastaPlano.isEmpty())
        e.pastaPlano = texto(diretorioCentral);
    if (e.tabelaPlano.isEmpty())
        e.tabelaPlano = QStringLiteral("TbPla");
    e.planoSecundario = e.tabelaPlano.compare(QLatin1String("TbPla2"), Qt::CaseInsensitive) == 0;
    e.pastaHistoricos = tbHis ? pastaDe(tbHis) : QString();
    if (e.pastaHistoricos.isEmpty())
        e.pastaHistoricos = texto(diretorioCentral);
    return e;
}

template <class Args> livros::ServicosContas contasDe(const Args* a) {
    livros::ServicosContas s;
    const ContabFn_QuantidadeNiveis quantidade = a->QuantidadeNiveis;
    const ContabFn_CodigoNoNivel noNivel = a->CodigoNoNivel;
    s.quantidadeNiveis = [quantidade](const QString& codigo) {
        return quantidade ? int(quantidade(codigo.toUtf8().constData())) : 0;
    };
    s.codigoNoNivel = [noNivel](const QString& codigo, int nivel, bool completa) {
        if (!noNivel)
            return QString();
        const QByteArray c = codigo.toUtf8();
        std::vector<char> saida(size_t(c.size()) + 64);
        size_t n = noNivel(c.constData(), nivel, completa, saida.data(), saida.size());
        if (n >= saida.size()) {
            saida.resize(n + 1);
            noNivel(c.constData(), nivel, completa, saida.data(), saida.size());
        }
        return QString::fromUtf8(saida.data());
    };
    return s;
}

QString tituloDoDiario(int modelo) {
    if (modelo == 1)
        return QStringLiteral("Livro Diário - Modelo Personalizado 1 - Partidas com totais do dia");
    if (modelo == 2)
        return QStringLiteral("Livro Diário - Modelo Personalizado 2 - Totais mensais por conta");
    return QStringLiteral("Livro Diário");
}

// The company's folder as the file system names it (where a PDF is proposed).
QString pastaDaEmpresa(const char* diretorioEmpresa) {
    const QString pasta = texto(diretorioEmpresa);
    return pasta.isEmpty() ? QString() : paths::resolve(pasta);
}

// What every book takes from its argument block: the program's error
// routines and its key-hook suspension.
template <class Argumentos> void ligaAoPrograma(Livro& l, const Argumentos* a) {
    l.avisos = {a->TrataErro, a->GravaErroSQL};
    l.suspende = a->SuspendeAtalhos;
    l.restaura = a->RestauraAtalhos;
    if constexpr (requires { a->DiretorioEmpresa; })
        l.pastaPdf = pastaDaEmpresa(a->DiretorioEmpresa);
    if constexpr (requires { a->ConfiguraImpressora; })
        l.configura = a->ConfiguraImpressora;
}

// The period and header of a company's book, read when the book is asked for:
// the chart and central folder, the histories and the root folder where the
// book's argument block carries them.
template <class Argumentos> std::function<livros::Parametros()> contextoDaEmpresa(const Argumentos* a) {
    return [a] {
        const char* central = nullptr;
        const char* raiz = nullptr;
        void* historicos = nullptr;
        if constexpr (requires { a->DiretorioCentral; })
            central = a->DiretorioCentral;
        if constexpr (requires { a->DiretorioRaiz; })
            raiz = a->DiretorioRaiz;
        if constexpr (requires { a->E_TbHis; })
            historicos = a->E_TbHis;
        livros::Parametros p;
        p.escopo = escopoDe(a->DiretorioEmpresa, central, a->E_TbPla, historicos);
        p.cabecalho = cabecalhoDaEmpresa(a->P_TbEmp, raiz, a->DiretorioEmpresa);
        return p;
    };
}

} // namespace

#define QUORVALINDETO_EXPORTA extern "C" __attribute__((visibility("default")))

QUORVALINDETO_EXPORTA void fBalancete(const ArgsBalanco* a) {
    if (!a)
        return;
    Livro l;
    l.nomeArquivo = "Balancete";
    l.titulo = QStringLiteral("Balancete de Verificação");
    ligaAoPrograma(l, a);
    l.contexto = contextoDaEmpresa(a);
    const livros::ServicosContas contas = contasDe(a);
    l.imprime = [contas](livros::Destino d, const livros::Parametros& p) {
        return livros::imprimeBalancete(d, p, contas);
    };
    executa(l);
}

QUORVALINDETO_EXPORTA void fBalanco(const ArgsBalanco* a) {
    if (!a)
        return;
    Livro l;
    l.nomeArquivo = "Balanco";
    l.titulo = QStringLiteral("Balanço Patrimonial");
    ligaAoPrograma(l, a);
    l.contexto = contextoDaEmpresa(a);
    const livros::ServicosContas contas = contasDe(a);
    l.imprime = [contas](livros::Destino d, const livros::Parametros& p) {
        livros::Parametros comData = p;
        comData.cabecalho.titulo += QStringLiteral(" em ") + datas::toText(p.escopo.fim);
        return livros::imprimeBalanco(d, comData, contas);
    };
    executa(l);
}

// A statement (0 DRE, 1 DELPA, 2 DOAR, 3 DMPL, 4 DVCC, 5 DFC) from the company's model of that kind.
QUORVALINDETO_EXPORTA void fDemonstrativo(const ArgsDemonstrativo* a) {
    if (!a)
        return;
    static const char* const titulos[] = {
        "Demonstração do Resultado do Exercício",  "Demonstração do Lucro ou Prejuízo Acumulado",
        "Demonstração de Origem e Aplicação de Recursos", "Demonstração das Mutações do Patrimônio Líquido",
        "Demonstração da Variação do Capital Circulante", "Demonstração de Fluxo de Caixa"};
    static const char* const linhas[] = {"TbDREM", "TbDELPAM", "TbDOARM", "TbDMPLM", "TbDVCCM", "TbDFCM"};
    static const char* const vinculos[] = {"TbDRED", "TbDELPAD", "TbDOARD", "TbDMPLD", "TbDVCCD", "TbDFCD"};
    const int tipo = a->TipoDemonstrativo;
    if (tipo < 0 || tipo > 5) {
        Avisos{a->TrataErro, a->GravaErroSQL}.mostra(QStringLiteral("Erro ao gerar o demonstrativo."),
                                                     QStringLiteral("Demonstrativo desconhecido: %1.").arg(tipo));
        return;
    }
    Livro l;
    l.nomeArquivo = "Demonstrativo";
    l.titulo = QString::fromUtf8(titulos[tipo]);
    ligaAoPrograma(l, a);
    l.contexto = contextoDaEmpresa(a);
    // The model's tables as the program holds them (the second set goes with the secondary chart).
    livros::ModeloDemonstrativo modelo;
    modelo.pasta = a->E_TbLinhas ? pastaDe(a->E_TbLinhas) : texto(a->DiretorioEmpresa);
    modelo.tabelaLinhas = a->E_TbLinhas ? tabelaDe(a->E_TbLinhas) : QString::fromLatin1(linhas[tipo]);
    modelo.tabelaVinculos = a->E_TbVinculos ? tabelaDe(a->E_TbVinculos) : QString::fromLatin1(vinculos[tipo]);
    if (modelo.pasta.isEmpty())
        modelo.pasta = texto(a->DiretorioEmpresa);
    const livros::ServicosContas contas = contasDe(a);
    l.imprime = [contas, modelo, tipo](livros::Destino d, const livros::Parametros& p) {
        // A component still on its default file (the DELPA's links open as
        // "TbDELPA" until an editor points them at their table) names no
        // table: the kind's own table of the same set is read.
        livros::ModeloDemonstrativo m = modelo;
        const QString conjunto = m.tabelaLinhas.endsWith(QLatin1Char('2')) ? QStringLiteral("2") : QString();
        if (!db::Database::instance().exists(m.pasta, m.tabelaLinhas))
            m.tabelaLinhas = QString::fromLatin1(linhas[tipo]) + conjunto;
        if (!db::Database::instance().exists(m.pasta, m.tabelaVinculos))
            m.tabelaVinculos = QString::fromLatin1(vinculos[tipo]) + conjunto;
        return livros::imprimeDemonstrativo(d, p, contas, m);
    };
    executa(l);
}

// The entry window's listing: the entries of the period (of the working batch,
// when one is selected) as the diary lists them.
QUORVALINDETO_EXPORTA void fLancamentos(const ArgsLancamentos* a) {
    if (!a)
        return;
    const QString lote = texto(a->LoteAtual).trimmed();
    Livro l;
    l.nomeArquivo = "Lancamentos";
    l.titulo = lote.isEmpty() ? QStringLiteral("Listagem de Lançamentos")
                              : QStringLiteral("Listagem de Lançamentos do Lote %1").arg(lote);
    l.orientacao = QPageLayout::Landscape;
    ligaAoPrograma(l, a);
    l.contexto = [a, lote] {
        livros::Parametros p;
        p.escopo = escopoDe(a->DiretorioEmpresa, nullptr, a->E_TbPla, a->E_TbHis);
        if (a->E_TbLan && !pastaDe(a->E_TbLan).isEmpty())
            p.escopo.pastaEmpresa = pastaDe(a->E_TbLan);
        p.escopo.lote = lote;
        p.cabecalho = cabecalhoDaEmpresa(a->P_TbEmp, nullptr, a->DiretorioEmpresa);
        return p;
    };
    l.imprime = [](livros::Destino d, const livros::Parametros& p) { return livros::imprimeDiario(d, p); };
    executa(l);
}

QUORVALINDETO_EXPORTA void fRazao(const ArgsRazao* a) {
    if (!a)
        return;
    Livro l;
    l.nomeArquivo = "Razao";
    l.titulo = QStringLiteral("Livro Razão");
    l.orientacao = QPageLayout::Landscape;
    l.comContas = true;
    ligaAoPrograma(l, a);
    l.contexto = contextoDaEmpresa(a);
    const livros::ServicosContas contas = contasDe(a);
    l.imprime = [contas](livros::Destino d, const livros::Parametros& p) {
        return livros::imprimeRazao(d, p, contas);
    };
    l.ultimaPagina = [a] { return ultimaPagina(a->E_TbNpg, a->DiretorioEmpresa, 2); };
    l.guardaPaginas = [a](int lida, int ultima) {
        return guardaUltimaPagina(a->E_TbNpg, a->DiretorioEmpresa, 2, lida, ultima);
    };
    executa(l);
}

QUORVALINDETO_EXPORTA void fDiario(const ArgsDiario* a) {
    if (!a)
        return;
    Livro l;
    l.nomeArquivo = "Diario";
    l.titulo = tituloDoDiario(a->ModeloDiario);
    l.orientacao = QPageLayout::Landscape;
    ligaAoPrograma(l, a);
    l.contexto = contextoDaEmpresa(a);
    const livros::ModeloDiario modelo = a->ModeloDiario == 1   ? livros::ModeloDiario::PartidasComTotaisDoDia
                                        : a->ModeloDiario == 2 ? livros::ModeloDiario::TotaisMensaisPorConta
                                                               : livros::ModeloDiario::Padrao;
    l.imprime = [modelo](livros::Destino d, const livros::Parametros& p) {
        return livros::imprimeDiario(d, p, modelo);
    };
    // Every model is the same book: one page numbering.
    l.ultimaPagina = [a] { return ultimaPagina(a->E_TbNpg, a->DiretorioEmpresa, 1); };
    l.guardaPaginas = [a](int lida, int ultima) {
        return guardaUltimaPagina(a->E_TbNpg, a->DiretorioEmpresa, 1, lida, ultima);
    };
    executa(l);
}

// The balance inquiry: the trial balance of a period on screen, as often as
// the operator asks, until he leaves.
QUORVALINDETO_EXPORTA void fSaldos(const ArgsSaldos* a) {
    if (!a)
        return;
    const Avisos avisos{a->TrataErro, a->GravaErroSQL};
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        avisos.mostra(QStringLiteral("Erro na consulta de saldos."),
                      QStringLiteral("A consulta precisa da interface gráfica do programa."));
        return;
    }
    const livros::ServicosContas contas = contasDe(a);
    AtalhosSuspensos atalhos(a->SuspendeAtalhos, a->RestauraAtalhos);

    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("TForSaldos"));
    dlg.setWindowTitle(QStringLiteral("Consulta Saldos"));
    dlg.resize(900, 560);
    auto* layout = new QVBoxLayout(&dlg);
    auto* topo = new QHBoxLayout;
    const int ano = QDate::currentDate().year();
    auto* inicio = new CampoData(QDate(ano, 1, 1), &dlg, "Ed_Inicio");
    auto* fim = new CampoData(QDate(ano, 12, 31), &dlg, "Ed_Fim");
    auto* encerramento = new QCheckBox(QStringLiteral("Incluir os lançamentos de encerramento"), &dlg);
    encerramento->setObjectName(QStringLiteral("Cb_Encerramento"));
    encerramento->setChecked(true);
    auto* consultar = new QPushButton(QStringLiteral("Consultar"), &dlg);
    consultar->setObjectName(QStringLiteral("Bt_Consultar"));
    topo->addWidget(new QLabel(QStringLiteral("De"), &dlg));
    topo->addWidget(inicio);
    topo->addWidget(new QLabel(QStringLiteral("a"), &dlg));
    topo->addWidget(fim);
    topo->addWidget(encerramento);
    topo->addStretch();
    topo->addWidget(consultar);
    layout->addLayout(topo);

    auto* grade = new QTableWidget(0, 7, &dlg);
    grade->setObjectName(QStringLiteral("Grade"));
    grade->setHorizontalHeaderLabels({QStringLiteral("Conta"), QStringLiteral("Reduzido"),
                                      QStringLiteral("Descrição"), QStringLiteral("Saldo anterior"),
                                      QStringLiteral("Débitos"), QStringLiteral("Créditos"),
                                      QStringLiteral("Saldo atual")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(grade);
    auto* totais = new QLabel(&dlg);
    totais->setObjectName(QStringLiteral("Lb_Totais"));
    layout->addWidget(totais);
    auto* sair = new QPushButton(QStringLiteral("Sair"), &dlg);
    sair->setObjectName(QStringLiteral("Bt_Sair"));
    layout->addWidget(sair, 0, Qt::AlignRight);
    QObject::connect(sair, &QPushButton::clicked, &dlg, &QDialog::reject);

    QObject::connect(consultar, &QPushButton::clicked, &dlg, [&] {
        grade->setRowCount(0);
        totais->clear();
        if (!datasAceitas(&dlg, dlg.windowTitle(), {inicio, fim}))
            return;
        try {
            livros::Escopo e = escopoDe(a->DiretorioEmpresa, a->DiretorioCentral, a->E_TbPla, nullptr);
            e.inicio = inicio->data();
            e.fim = fim->data();
            e.incluiEncerramentos = encerramento->isChecked();
            const livros::Balancete b = livros::calculaBalancete(e, contas);
            grade->setRowCount(int(b.linhas.size()));
            int r = 0;
            for (const livros::LinhaBalancete& l : b.linhas) {
                const QStringList celulas = {
                    l.conta, l.reduzido ? QString::number(l.reduzido) : QString(),
                    l.noPlano ? l.nome : QStringLiteral("NÃO CADASTRADA NO PLANO"), livros::saldoDC(l.anterior),
                    l.debitos.format(), l.creditos.format(), livros::saldoDC(l.atual())};
                for (int c = 0; c < celulas.size(); ++c) {
                    auto* item = new QTableWidgetItem(celulas[c]);
                    if (c >= 3)
                        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    if (l.sintetica) {
                        QFont f = item->font();
                        f.setBold(true);
                        item->setFont(f);
                    }
                    grade->setItem(r, c, item);
                }
                ++r;
            }
            grade->resizeColumnsToContents();
            totais->setText(QStringLiteral("Total de débitos: %1    Total de créditos: %2")
                                .arg(b.totalDebitos.format(), b.totalCreditos.format()));
        } catch (const db::Error& e) {
            avisos.falhaSql(e);
            avisos.mostra(QStringLiteral("Erro na consulta de saldos."), QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            avisos.mostra(QStringLiteral("Erro na consulta de saldos."), QString::fromUtf8(e.what()));
        }
        try {
            db::Database::instance().closeAll();
        } catch (...) {
        }
    });
    dlg.exec();
}

namespace {

// The data the terms of a book name.
struct DadosTermos {
    QString empresa, cnpj, endereco, cidade, junta, dataJunta;
    QString representante, cargo, cpfRepresentante;
    QString contador, crc, cpfContador;
};

QString campo(db::Table& t, const char* nome) {
    return t.field(QString::fromLatin1(nome)).asString().trimmed();
}

DadosTermos dadosDosTermos(void* tbEmp, void* tbCtd, const char* diretorioRaiz, const char* diretorioEmpresa) {
    DadosTermos d;
    const LinhaDaEmpresa l = linhaDaEmpresa(tbEmp, diretorioRaiz, diretorioEmpresa);
    const QString& sistema = l.sistema;
    db::Table emp;
    if (!abreLinhaDaEmpresa(emp, l))
        throw std::runtime_error("A empresa não foi encontrada.");
    d.empresa = campo(emp, "nom_emp");
    d.cnpj = campo(emp, "cgc_emp");
    QStringList endereco;
    for (const char* c : {"end_emp", "nro_emp", "com_emp", "bai_emp"})
        if (!campo(emp, c).isEmpty())
            endereco << campo(emp, c);
    d.endereco = endereco.join(QStringLiteral(", "));
    d.cidade = campo(emp, "cid_emp");
    if (!campo(emp, "uf_emp").isEmpty())
        d.cidade += QStringLiteral("/") + campo(emp, "uf_emp");
    d.junta = campo(emp, "rjc_emp");
    d.dataJunta = datas::toText(emp.field(QStringLiteral("djc_emp")).asDate());
    d.representante = campo(emp, "rep_emp");
    d.cargo = campo(emp, "car_emp");
    d.cpfRepresentante = campo(emp, "cre_emp");
    const qint64 contador = emp.field(QStringLiteral("ctd_emp")).asInteger();
    const QString pastaCtd = tbCtd ? pastaDe(tbCtd) : sistema;
    const QString tabelaCtd = tbCtd ? tabelaDe(tbCtd) : QStringLiteral("TbCtd");
    if (contador != 0 && db::Database::instance().exists(pastaCtd, tabelaCtd)) {
        db::Table ctd;
        ctd.setDatabaseName(pastaCtd);
        ctd.setTableName(tabelaCtd);
        ctd.open();
        ctd.setIndexFieldNames(QStringLiteral("cod_ctd"));
        if (ctd.findKey({contador})) {
            d.contador = campo(ctd, "nom_ctd");
            d.crc = campo(ctd, "crc_ctd");
            if (!campo(ctd, "ufc_ctd").isEmpty())
                d.crc += QStringLiteral("/") + campo(ctd, "ufc_ctd");
            d.cpfContador = campo(ctd, "cpf_ctd");
        }
    }
    return d;
}

struct PedidoTermos {
    QString livro = QStringLiteral("Diário");
    int numero = 1;
    int paginaInicial = 1, paginaFinal = 1;
    QDate data = QDate::currentDate();
    bool modoTexto = false; // direct mode: to the text printer instead of a PDF
};

// Text mode's lines: `texto` in lines of `largura` characters, broken at its
// spaces, each centred in the page when `centrado`.
QStringList quebrado(const QString& texto, int largura = impressao::LarguraTexto, bool centrado = false) {
    QStringList linhas = impressao::linhasDasCelulas({{largura, false, false}}, {texto});
    if (centrado)
        for (QString& l : linhas)
            l = impressao::alinha(l.trimmed(), impressao::LarguraTexto, false, true);
    return linhas;
}
QString centrado(const QString& texto) {
    return impressao::alinha(texto, impressao::LarguraTexto, false, true);
}

// The signatures under a text: the representative's and the accountant's.
QStringList assinaturas(const DadosTermos& d, int entre) {
    const QString traco(38, QLatin1Char('_'));
    QStringList l = {centrado(traco), centrado(d.representante),
                     centrado(QStringLiteral("%1 - CPF: %2").arg(d.cargo, d.cpfRepresentante))};
    for (int i = 0; i < entre; ++i)
        l << QString();
    l << centrado(traco) << centrado(d.contador)
      << centrado(QStringLiteral("Contador - CRC: %1 - CPF: %2").arg(d.crc, d.cpfContador));
    return l;
}

// The two terms' titles and texts, alike on paper and in text mode.
QList<std::pair<QString, QString>> textosDosTermos(const DadosTermos& d, const PedidoTermos& p) {
    const int folhas = std::max(0, p.paginaFinal - p.paginaInicial + 1);
    const QString registro =
        d.junta.isEmpty() ? QString()
                          : QStringLiteral(", registrada na Junta Comercial sob o nº %1%2")
                                .arg(d.junta, d.dataJunta.isEmpty() ? QString() : QStringLiteral(" em ") + d.dataJunta);
    const QString identificacao = QStringLiteral("%1, estabelecida em %2, %3, inscrita no CNPJ sob o nº %4%5")
                                      .arg(d.empresa, d.endereco, d.cidade, d.cnpj, registro);
    const auto texto = [&](const char* servira) {
        return QStringLiteral("Contém este livro %1 folhas, numeradas de %2 a %3, que %4 de Livro %5 nº %6 "
                              "para o lançamento das operações próprias de %7.")
            .arg(folhas)
            .arg(p.paginaInicial)
            .arg(p.paginaFinal)
            .arg(QString::fromUtf8(servira), p.livro)
            .arg(p.numero)
            .arg(identificacao);
    };
    return {{QStringLiteral("TERMO DE ABERTURA"), texto("servirá")},
            {QStringLiteral("TERMO DE ENCERRAMENTO"), texto("serviu")}};
}

// Pages of a text printed on the program's text printer: true when every
// page reached it. The operator is told either way (a success only where a
// window can show it): `naoImpresso` heads a refusal.
bool textoNaImpressora(ContabFn_ConfiguraImpressora configura, const QStringList& paginas, const QString& titulo,
                       const QString& naoImpresso, const Avisos& avisos, QWidget* janela) {
    const impressao::ResultadoTexto r = impressao::imprimeNaImpressoraDoPrograma(configura, paginas);
    if (!r.impresso)
        avisos.mostra(naoImpresso, r.mensagem);
    else if (janela)
        QMessageBox::information(janela, titulo, r.mensagem);
    return r.impresso;
}

// The preview's "Imprimir em modo texto" for a text whose pages `paginas`
// makes; none where the program handed no text printer.
impressao::ImpressaoTexto ofereceTexto(ContabFn_ConfiguraImpressora configura,
                                       const std::function<QStringList()>& paginas, const QString& titulo,
                                       const QString& naoImpresso, const QString& passo, const Avisos& avisos) {
    if (!configura)
        return {};
    return [=](QWidget* janela) -> std::optional<int> {
        try {
            const QStringList p = paginas();
            if (textoNaImpressora(configura, p, titulo, naoImpresso, avisos, janela))
                return int(p.size());
        } catch (const std::exception& e) {
            avisos.mostra(passo, QString::fromUtf8(e.what()));
        }
        return std::nullopt;
    };
}

// Two pages: the term of opening and the term of closing.
void imprimeTermos(QPagedPaintDevice* dispositivo, const DadosTermos& d, const PedidoTermos& p) {
    QPainter pintor;
    if (!pintor.begin(dispositivo))
        throw std::runtime_error("Não foi possível iniciar a impressão dos termos.");
    const QRectF area = pintor.viewport();
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    fonte.setPointSizeF(12);
    // Laid out on the device itself, so that a point is a point on paper
    // (a document laid out for the screen comes out at a few points on a
    // printer's resolution): the title, the text and the signatures spread
    // down the page, the whole block a little above the middle.
    // Distances in the document's pixels (a 96th of an inch, scaled to the device).
    const qreal linha = fonte.pointSizeF() * 1.4 * 96 / 72;
    const auto pagina = [&](const QString& titulo, const QString& texto) {
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(dispositivo);
        doc.setDefaultFont(fonte);
        doc.setDocumentMargin(0);
        doc.setTextWidth(area.width());
        // Each paragraph keeps its distance from the one above (an empty
        // paragraph would be dropped).
        const auto acima = [&](qreal linhas) { return QStringLiteral("margin-top:%1px").arg(int(linha * linhas)); };
        QString html =
            QStringLiteral("<p align=\"center\" style=\"font-size:18pt; font-weight:bold\">%1</p>")
                .arg(titulo.toHtmlEscaped());
        html += QStringLiteral("<p align=\"justify\" style=\"%1; line-height:150%\">%2</p>")
                    .arg(acima(3), texto.toHtmlEscaped());
        html += QStringLiteral("<p align=\"center\" style=\"%1\">%2, %3</p>")
                    .arg(acima(3), d.cidade.toHtmlEscaped(), datas::toText(p.data));
        html += QStringLiteral("<p align=\"center\" style=\"%1\">______________________________________<br/>%2<br/>"
                               "%3 - CPF: %4</p>")
                    .arg(acima(6), d.representante.toHtmlEscaped(), d.cargo.toHtmlEscaped(),
                         d.cpfRepresentante.toHtmlEscaped());
        html += QStringLiteral("<p align=\"center\" style=\"%1\">______________________________________<br/>%2<br/>"
                               "Contador - CRC: %3 - CPF: %4</p>")
                    .arg(acima(6), d.contador.toHtmlEscaped(), d.crc.toHtmlEscaped(), d.cpfContador.toHtmlEscaped());
        doc.setHtml(html);
        const qreal altura = doc.size().height();
        const qreal topo = std::max<qreal>(0, std::min((area.height() - altura) * 0.4, area.height() * 0.15));
        pintor.save();
        pintor.translate(0, topo);
        doc.drawContents(&pintor, QRectF(0, 0, area.width(), area.height() - topo));
        pintor.restore();
    };
    const QList<std::pair<QString, QString>> termos = textosDosTermos(d, p);
    pagina(termos[0].first, termos[0].second);
    dispositivo->newPage();
    pagina(termos[1].first, termos[1].second);
    if (!pintor.end())
        throw std::runtime_error("Não foi possível gravar os termos.");
}

// The terms on the text printer's pages: one page each, the title centred,
// the text across the page, the place and date, the signatures.
QStringList paginasDosTermos(const DadosTermos& d, const PedidoTermos& p) {
    QStringList paginas;
    for (const auto& [titulo, texto] : textosDosTermos(d, p)) {
        impressao::PaginasTexto folha([](int) { return QStringList(); });
        for (int i = 0; i < 8; ++i)
            folha.linha(QString());
        folha.linha(centrado(titulo));
        for (int i = 0; i < 3; ++i)
            folha.linha(QString());
        folha.linhas(quebrado(texto));
        for (int i = 0; i < 3; ++i)
            folha.linha(QString());
        folha.linha(centrado(QStringLiteral("%1, %2").arg(d.cidade, datas::toText(p.data))));
        for (int i = 0; i < 5; ++i)
            folha.linha(QString());
        folha.linhas(assinaturas(d, 4));
        paginas += folha.termina();
    }
    return paginas;
}

std::optional<PedidoTermos> pedeTermos(int ultimaDiario, int ultimaRazao) {
    PedidoTermos p;
    p.paginaFinal = std::max(1, ultimaDiario);
    if (modoDireto()) {
        for (const QString& par : qEnvironmentVariable("CONTAB_PARAMETROS_RELATORIO").split(QLatin1Char(';'))) {
            const QString chave = par.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            const QString valor = par.section(QLatin1Char('='), 1).trimmed();
            if (chave == QLatin1String("livro")) {
                p.livro = valor;
                if (valor.startsWith(QLatin1String("Raz"), Qt::CaseInsensitive))
                    p.paginaFinal = std::max(1, ultimaRazao);
            } else if (chave == QLatin1String("numero")) {
                p.numero = valor.toInt();
            } else if (chave == QLatin1String("pagina_inicial")) {
                p.paginaInicial = valor.toInt();
            } else if (chave == QLatin1String("pagina_final")) {
                p.paginaFinal = valor.toInt();
            } else if (chave == QLatin1String("data")) {
                p.data = datas::fromText(valor);
            } else if (chave == QLatin1String("modo")) {
                p.modoTexto = valor.compare(QLatin1String("texto"), Qt::CaseInsensitive) == 0;
            }
        }
        return p;
    }
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("TForTermos"));
    dlg.setWindowTitle(QStringLiteral("Termos de Abertura e Encerramento"));
    auto* form = new QFormLayout(&dlg);
    auto* livro = new QComboBox(&dlg);
    livro->setObjectName(QStringLiteral("Cb_Livro"));
    livro->addItems({QStringLiteral("Diário"), QStringLiteral("Razão")});
    auto* numero = new QSpinBox(&dlg);
    numero->setObjectName(QStringLiteral("Ed_Numero"));
    numero->setRange(1, 9999);
    auto* inicial = new QSpinBox(&dlg);
    inicial->setObjectName(QStringLiteral("Ed_PaginaInicial"));
    inicial->setRange(1, 999999);
    auto* final_ = new QSpinBox(&dlg);
    final_->setObjectName(QStringLiteral("Ed_PaginaFinal"));
    final_->setRange(1, 999999);
    final_->setValue(p.paginaFinal);
    QObject::connect(livro, &QComboBox::currentIndexChanged, &dlg, [&](int i) {
        final_->setValue(std::max(1, i == 1 ? ultimaRazao : ultimaDiario));
    });
    auto* data = new CampoData(QDate::currentDate(), &dlg, "Ed_Data");
    form->addRow(QStringLiteral("Livro:"), livro);
    form->addRow(QStringLiteral("Número do livro:"), numero);
    form->addRow(QStringLiteral("Página inicial:"), inicial);
    form->addRow(QStringLiteral("Página final:"), final_);
    form->addRow(QStringLiteral("Data:"), data);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Bt_Ok"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    botoes->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Bt_Sair"));
    form->addRow(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dlg, [&] {
        if (datasAceitas(&dlg, dlg.windowTitle(), {data}))
            dlg.accept();
    });
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    p.livro = livro->currentText();
    p.numero = numero->value();
    p.paginaInicial = inicial->value();
    p.paginaFinal = final_->value();
    p.data = data->data();
    return p;
}

} // namespace

// The terms of opening and closing of a book, with the company's and its accountant's data.
QUORVALINDETO_EXPORTA void fTermos(const ArgsTermos* a) {
    if (!a)
        return;
    const Avisos avisos{};
    const QString passo = QStringLiteral("Erro ao gerar os termos de abertura e encerramento.");
    try {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("Os termos precisam da interface gráfica do programa.");
        const int diario = ultimaPagina(a->E_TbNpg, a->DiretorioEmpresa, 1);
        const int razao = ultimaPagina(a->E_TbNpg, a->DiretorioEmpresa, 2);
        std::optional<PedidoTermos> pedido;
        {
            AtalhosSuspensos atalhos(modoDireto() ? nullptr : a->SuspendeAtalhos,
                                     modoDireto() ? nullptr : a->RestauraAtalhos);
            pedido = pedeTermos(diario, razao);
        }
        if (pedido) {
            if (pedido->paginaFinal < pedido->paginaInicial || !pedido->data.isValid())
                throw std::runtime_error("Páginas ou data inválidas.");
            const DadosTermos dados = dadosDosTermos(a->P_TbEmp, a->P_TbCTD, a->DiretorioRaiz, a->DiretorioEmpresa);
            const impressao::Impresso impresso =
                impressoDe(QStringLiteral("Termos de Abertura e Encerramento"), QStringLiteral("Termos"),
                           QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(25, 25, 20, 20), QPageLayout::Millimeter),
                           pastaDaEmpresa(a->DiretorioEmpresa));
            const impressao::Pintura pinta = [&](QPagedPaintDevice* d) {
                imprimeTermos(d, dados, *pedido);
                return 1;
            };
            const QString naoImpresso =
                QStringLiteral("Os termos de abertura e encerramento não foram impressos em modo texto.");
            const auto paginas = [&] { return paginasDosTermos(dados, *pedido); };
            if (modoDireto() && pedido->modoTexto) {
                if (!a->ConfiguraImpressora)
                    throw std::runtime_error("Este relatório não é impresso em modo texto.");
                textoNaImpressora(a->ConfiguraImpressora, paginas(), impresso.titulo, naoImpresso, avisos, nullptr);
            } else if (modoDireto()) {
                impressao::gravaPdf(impresso, novoArquivo(impresso.nomeArquivo), pinta);
            } else {
                AtalhosSuspensos atalhos(a->SuspendeAtalhos, a->RestauraAtalhos);
                const impressao::ResultadoPrevia previa = impressao::mostraPrevia(
                    impresso, pinta,
                    ofereceTexto(a->ConfiguraImpressora, paginas, impresso.titulo, naoImpresso, passo, avisos));
                if (previa.falha)
                    avisos.mostra(passo, *previa.falha);
            }
        }
    } catch (const std::exception& e) {
        avisos.mostra(passo, QString::fromUtf8(e.what()));
    }
    try {
        db::Database::instance().closeAll();
    } catch (...) {
    }
}

namespace {

// A text the operator writes for the company (explanatory notes, declaration,
// reservation), kept in the company folder between printings, printed with
// the company's header and the signatures of its representative and accountant.
struct TextoDoLivro {
    const char* arquivo; // in the company folder
    const char* titulo;
    const char* naoImpresso; // heads the refusal of the text printer
};

// The text on the text printer's pages: the books' header (the company and
// the page, its CNPJ, the title centred), the paragraphs across the page,
// the place and date, the signatures kept together.
QStringList paginasDoTexto(const DadosTermos& d, const QString& titulo, const QString& corpo, const QDate& data) {
    impressao::PaginasTexto paginas([&](int numero) {
        const int w = impressao::LarguraTexto;
        return QStringList{impressao::linhaDeCabecalho(w, d.empresa, {}, QStringLiteral("Página %1").arg(numero)),
                           QStringLiteral("CNPJ: %1").arg(d.cnpj), impressao::linhaDeCabecalho(w, {}, titulo, {}),
                           QString()};
    });
    for (const QString& paragrafo : corpo.split(QLatin1Char('\n'))) {
        paginas.linhas(quebrado(paragrafo.trimmed().isEmpty() ? QStringLiteral(" ") : paragrafo));
        paginas.espaco();
    }
    QStringList fim = {QString(), centrado(QStringLiteral("%1, %2").arg(d.cidade, datas::toText(data))), QString(),
                       QString(), QString()};
    fim += assinaturas(d, 3);
    paginas.linhas(fim);
    return paginas.termina();
}

void textoDoOperador(const TextoDoLivro& livro, void* tbEmp, void* tbCtd, const char* diretorioRaiz,
                     const char* diretorioEmpresa, ContabFn_SuspendeAtalhos suspende,
                     ContabFn_RestauraAtalhos restaura, ContabFn_ConfiguraImpressora configura) {
    const Avisos avisos{};
    const QString titulo = QString::fromUtf8(livro.titulo);
    const QString passo = QStringLiteral("Erro ao gerar %1.").arg(titulo);
    try {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("O texto precisa da interface gráfica do programa.");
        const QString guardado =
            paths::resolve(paths::join(texto(diretorioEmpresa), QString::fromLatin1(livro.arquivo)));
        QString corpo;
        if (QFile f(guardado); f.open(QIODevice::ReadOnly))
            corpo = QString::fromUtf8(f.read(1 << 20));
        QDate data = QDate::currentDate();
        bool imprime = true;
        bool modoTexto = false; // direct mode: to the text printer instead of a PDF
        if (modoDireto()) {
            for (const QString& par : qEnvironmentVariable("CONTAB_PARAMETROS_RELATORIO").split(QLatin1Char(';'))) {
                const QString chave = par.section(QLatin1Char('='), 0, 0).trimmed().toLower();
                const QString valor = par.section(QLatin1Char('='), 1).trimmed();
                if (chave == QLatin1String("data"))
                    data = datas::fromText(valor);
                else if (chave == QLatin1String("modo"))
                    modoTexto = valor.compare(QLatin1String("texto"), Qt::CaseInsensitive) == 0;
            }
        } else {
            AtalhosSuspensos atalhos(suspende, restaura);
            QDialog dlg(QApplication::activeWindow());
            dlg.setObjectName(QStringLiteral("TForTextoLivro"));
            dlg.setWindowTitle(titulo);
            dlg.resize(700, 500);
            auto* layout = new QVBoxLayout(&dlg);
            auto* edicao = new QPlainTextEdit(corpo, &dlg);
            edicao->setObjectName(QStringLiteral("Ed_Texto"));
            layout->addWidget(edicao);
            auto* linha = new QHBoxLayout;
            auto* quando = new CampoData(data, &dlg, "Ed_Data");
            linha->addWidget(new QLabel(QStringLiteral("Data:"), &dlg));
            linha->addWidget(quando);
            linha->addStretch();
            auto* ok = new QPushButton(QStringLiteral("Imprimir"), &dlg);
            ok->setObjectName(QStringLiteral("Bt_Ok"));
            auto* sair = new QPushButton(QStringLiteral("Sair"), &dlg);
            sair->setObjectName(QStringLiteral("Bt_Sair"));
            linha->addWidget(ok);
            linha->addWidget(sair);
            layout->addLayout(linha);
            QObject::connect(ok, &QPushButton::clicked, &dlg, [&] {
                if (datasAceitas(&dlg, titulo, {quando}))
                    dlg.accept();
            });
            QObject::connect(sair, &QPushButton::clicked, &dlg, &QDialog::reject);
            imprime = dlg.exec() == QDialog::Accepted;
            if (imprime || edicao->toPlainText() != corpo) {
                // What the operator wrote is kept, printed or not.
                corpo = edicao->toPlainText();
                QSaveFile f(guardado);
                if (!f.open(QIODevice::WriteOnly) || f.write(corpo.toUtf8()) < 0 || !f.commit())
                    throw std::runtime_error("Não foi possível gravar o texto em " + guardado.toStdString());
            }
            if (imprime)
                data = quando->data();
        }
        if (imprime) {
            const DadosTermos d = dadosDosTermos(tbEmp, tbCtd, diretorioRaiz, diretorioEmpresa);
            QTextDocument doc;
            QFont fonte(QStringLiteral("DejaVu Sans"));
            fonte.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
            fonte.setPointSizeF(10);
            doc.setDefaultFont(fonte);
            QString html = QStringLiteral("<p><b>%1</b><br/>CNPJ: %2</p><h3 align=\"center\">%3</h3>")
                               .arg(d.empresa.toHtmlEscaped(), d.cnpj.toHtmlEscaped(), titulo.toHtmlEscaped());
            for (const QString& paragrafo : corpo.split(QLatin1Char('\n')))
                html += QStringLiteral("<p align=\"justify\">%1</p>").arg(paragrafo.toHtmlEscaped());
            html += QStringLiteral("<br/><p align=\"center\">%1, %2</p><br/><br/>")
                        .arg(d.cidade.toHtmlEscaped(), datas::toText(data));
            html += QStringLiteral("<p align=\"center\">______________________________<br/>%1<br/>%2</p><br/>")
                        .arg(d.representante.toHtmlEscaped(), d.cargo.toHtmlEscaped());
            html += QStringLiteral("<p align=\"center\">______________________________<br/>%1<br/>Contador - CRC: %2</p>")
                        .arg(d.contador.toHtmlEscaped(), d.crc.toHtmlEscaped());
            doc.setHtml(html);
            const QPageLayout pagina(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 20, 20, 20),
                                     QPageLayout::Millimeter);
            const impressao::Impresso impresso =
                impressoDe(titulo, QString::fromLatin1(livro.arquivo).section(QLatin1Char('.'), 0, 0), pagina,
                           pastaDaEmpresa(diretorioEmpresa));
            const impressao::Pintura pinta = [&](QPagedPaintDevice* d) {
                doc.print(d); // numbered pages
                return doc.pageCount();
            };
            const QString naoImpresso = QString::fromUtf8(livro.naoImpresso);
            const auto paginas = [&] { return paginasDoTexto(d, titulo, corpo, data); };
            if (modoTexto) {
                if (!configura)
                    throw std::runtime_error("Este relatório não é impresso em modo texto.");
                textoNaImpressora(configura, paginas(), titulo, naoImpresso, avisos, nullptr);
            } else if (modoDireto()) {
                impressao::gravaPdf(impresso, novoArquivo(impresso.nomeArquivo), pinta);
            } else {
                AtalhosSuspensos atalhos(suspende, restaura);
                const impressao::ResultadoPrevia previa = impressao::mostraPrevia(
                    impresso, pinta, ofereceTexto(configura, paginas, titulo, naoImpresso, passo, avisos));
                if (previa.falha)
                    avisos.mostra(passo, *previa.falha);
            }
        }
    } catch (const std::exception& e) {
        avisos.mostra(passo, QString::fromUtf8(e.what()));
    }
    try {
        db::Database::instance().closeAll();
    } catch (...) {
    }
}

} // namespace

QUORVALINDETO_EXPORTA void fNotasExp(const ArgsNotasExp* a) {
    if (a)
        textoDoOperador({"NotasExplicativas.txt", "Notas Explicativas",
                         "As notas explicativas não foram impressas em modo texto."},
                        a->P_TbEmp, a->P_TbCTD, a->DiretorioRaiz, a->DiretorioEmpresa, a->SuspendeAtalhos,
                        a->RestauraAtalhos, a->ConfiguraImpressora);
}
QUORVALINDETO_EXPORTA void fDeclaracao(const ArgsDeclaracao* a) {
    if (a)
        textoDoOperador({"Declaracao.txt", "Declaração", "A declaração não foi impressa em modo texto."}, a->P_TbEmp,
                        a->P_TbCTD, a->DiretorioRaiz, a->DiretorioEmpresa, a->SuspendeAtalhos, a->RestauraAtalhos,
                        a->ConfiguraImpressora);
}
QUORVALINDETO_EXPORTA void fRessalva(const ArgsDeclaracao* a) {
    if (a)
        textoDoOperador({"Ressalva.txt", "Ressalva", "A ressalva não foi impressa em modo texto."}, a->P_TbEmp,
                        a->P_TbCTD, a->DiretorioRaiz, a->DiretorioEmpresa, a->SuspendeAtalhos, a->RestauraAtalhos,
                        a->ConfiguraImpressora);
}

// The closing window's listing: every year-end closing with its entries.
// The closings' folder is the one the program holds TbEnc in.
QUORVALINDETO_EXPORTA void fListagem_Enc(const ArgsListagemEnc* a) {
    if (!a)
        return;
    const QString pasta = pastaDe(a->E_TbEnc);
    Livro l;
    l.nomeArquivo = "Encerramentos";
    l.titulo = QStringLiteral("Listagem de Encerramentos de Exercícios");
    l.avisos = {};
    l.suspende = a->SuspendeAtalhos;
    l.restaura = a->RestauraAtalhos;
    l.semParametros = true;
    l.contexto = [a, pasta] {
        livros::Parametros p;
        const QByteArray pastaUtf8 = pasta.toUtf8();
        p.escopo = escopoDe(pastaUtf8.constData(), nullptr, a->E_TbPla, a->E_TbHis);
        p.cabecalho = cabecalhoDaEmpresa(a->P_TbEmp, nullptr, pastaUtf8.constData());
        return p;
    };
    l.imprime = [](livros::Destino d, const livros::Parametros& p) {
        return livros::imprimeEncerramentos(d, p);
    };
    executa(l);
}
