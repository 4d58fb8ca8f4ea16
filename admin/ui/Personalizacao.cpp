/*
 * Reads and writes an operator's appearance on the TbOpr row: background, colors, styles, image
 * and theme. It lists the themes in a bitmaps folder and works out which one the stored settings
 * use. It also finds a theme's wallpaper and saves a company logo into TbEmp, with a warning text
 * for each outcome. The style lists give the texts stored in the fields, and blank fields read
 * back as defaults.
 */
#include "admin/ui/Personalizacao.h"

#include "core/Inicio.h"
#include "core/ui/Aparencia.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString ouPadrao(const QString& texto, const QString& padrao) {
    // Blank or whitespace-only text falls back to the default; any other text is kept as it is,
    // without trimming.
    return texto.trimmed().isEmpty() ? padrao : texto;
}

} // namespace

const QStringList& TiposDeFundo() {
    static const QStringList t = {QStringLiteral("Nenhum"), QStringLiteral("Cor sólida"), QStringLiteral("Degradê"),
                                  QStringLiteral("Imagem")};
    return t;
}

const QStringList& EstilosSolido() {
    static const QStringList t = {QStringLiteral("Sólido"),           QStringLiteral("Transparente"),
                                  QStringLiteral("Horizontal"),       QStringLiteral("Vertical"),
                                  QStringLiteral("Diagonal Esquerda"), QStringLiteral("Diagonal Direita"),
                                  QStringLiteral("Cruz"),             QStringLiteral("Cruz Diagonal")};
    return t;
}

const QStringList& EstilosDegrade() {
    static const QStringList t = {QStringLiteral("Horizontal"),        QStringLiteral("Vertical"),
                                  QStringLiteral("Quadrado"),          QStringLiteral("Elipse"),
                                  QStringLiteral("Superior Esquerdo"), QStringLiteral("Superior Direito"),
                                  QStringLiteral("Inferior Esquerdo"), QStringLiteral("Inferior Direito")};
    return t;
}

const QStringList& EstilosImagem() {
    static const QStringList t = {QStringLiteral("Lado a Lado"), QStringLiteral("Ampliado"), QStringLiteral("Nenhum"),
                                  QStringLiteral("Centralizado")};
    return t;
}

int IndiceDoFundo(const QString& tpf) {
    // An unknown or empty tpf gives index 0, "Nenhum", because indexOf's -1 is raised to 0.
    return qMax(0, int(TiposDeFundo().indexOf(tpf)));
}

QString TextoDaCor(const QColor& cor) {
    // Red goes in the low byte, green in the next and blue in the third, so pure blue is 0xFF0000
    // before ColorToStr.
    const TColor valor = TColor(cor.red()) | (TColor(cor.green()) << 8) | (TColor(cor.blue()) << 16);
    return ColorToStr(valor);
}

AparenciaOperador LeAparencia(db::Table& t, QString* cpt) {
    const auto c = [&](const char* nome) { return t.field(QLatin1String(nome)).asString(); };
    AparenciaOperador a;
    a.tpf = TiposDeFundo().at(IndiceDoFundo(c("tpf_opr")));
    a.csl = ouPadrao(c("csl_opr"), TextoDaCor(Qt::blue));
    a.esl = ouPadrao(c("esl_opr"), EstilosSolido().first());
    a.cid = ouPadrao(c("cid_opr"), TextoDaCor(Qt::blue));
    a.cfd = ouPadrao(c("cfd_opr"), TextoDaCor(Qt::black));
    // Unlike the other styles, the gradient default is "Vertical", the second of EstilosDegrade.
    a.esd = ouPadrao(c("esd_opr"), QStringLiteral("Vertical"));
    // The image, button, theme and theme-flag fields have no default and come back as stored.
    a.ima = c("ima_opr");
    a.eim = ouPadrao(c("eim_opr"), EstilosImagem().first());
    a.bot = c("bot_opr");
    a.tem = c("tem_opr");
    a.cit = c("cit_opr");
    a.cst = c("cst_opr");
    // cpt is read only when the caller asks for it, since it is not part of AparenciaOperador.
    if (cpt)
        *cpt = c("cpt_opr");
    return a;
}

void PreencheAparencia(db::Table& t, const AparenciaOperador& a, bool papelDoTema) {
    const auto poe = [&](const char* nome, const QString& valor) { t.field(QLatin1String(nome)).setString(valor); };
    poe("tpf_opr", a.tpf);
    poe("csl_opr", a.csl);
    poe("esl_opr", a.esl);
    poe("cid_opr", a.cid);
    poe("cfd_opr", a.cfd);
    poe("esd_opr", a.esd);
    poe("ima_opr", a.ima);
    poe("eim_opr", a.eim);
    poe("tem_opr", a.tem);
    if (a.tem.isEmpty())
        return;
    poe("cpt_opr", papelDoTema ? QStringLiteral("S") : QStringLiteral("N"));
    // Anything but "S" is stored as "N".
    poe("cit_opr", a.cit == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
    poe("cst_opr", a.cst == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
}

QStringList TemasDisponiveis(const QString& pastaBitmaps) {
    return QDir(pastaBitmaps).entryList({QStringLiteral("*.tat"), QStringLiteral("*.TAT")}, QDir::Files,
                                        QDir::Name | QDir::IgnoreCase);
}

EstadoTemas EstadoDosTemas(const AparenciaOperador& a, const QString& cpt, const QStringList& temas,
                           const QString& pastaBitmaps) {
    EstadoTemas e;
    // A theme that is unset, or whose file is missing, gives a default-constructed state.
    if (a.tem.isEmpty() || !QFileInfo(a.tem).isFile())
        return e;
    // Files are compared rather than texts, so two spellings of the same path match; with several
    // matches the last row is kept.
    for (int i = 0; i < temas.size(); ++i)
        if (QFileInfo(pastaBitmaps + QLatin1Char('/') + temas[i]) == QFileInfo(a.tem))
            e.linha = i;
    e.usaTema = e.linha >= 0;
    // The flags are on only when the theme is one of the listed rows.
    e.papel = e.usaTema && cpt == QLatin1String("S");
    e.icones = e.usaTema && a.cit == QLatin1String("S");
    e.sons = e.usaTema && a.cst == QLatin1String("S");
    return e;
}

QString PapelDoTema(const QString& arquivoTema) {
    if (!QFileInfo(arquivoTema).isFile())
        return {};
    // Reads papel from the theme's [Geral] section; a missing or blank entry gives an empty path.
    const QString papel = IniFile(arquivoTema).readString(QStringLiteral("Geral"), QStringLiteral("papel"));
    if (papel.trimmed().isEmpty())
        return {};
    // A file of the program's theme folder, by the rule of every file a theme names.
    return ArquivoDoTema(papel, PastaPrograma());
}

ResultadoLogo GravaLogo(const QString& pasta, int codigoEmpresa, const QByteArray& imagem, bool direito,
                        QString* erro) {
    // The company and right checks come first, so neither refusal opens the table or sets erro.
    if (codigoEmpresa <= 0)
        return ResultadoLogo::SemEmpresa;
    if (!direito)
        return ResultadoLogo::SemDireito;
    const auto falha = [&](const QString& texto) {
        if (erro)
            *erro = texto;
        return ResultadoLogo::Falhou;
    };
    try {
        // A cursor of its own, opened on pasta for this save alone.
        db::Table emp;
        emp.setDatabaseName(pasta);
        emp.setTableName(QStringLiteral("TbEmp"));
        emp.open();
        if (!emp.locate(QStringLiteral("cod_emp"), {codigoEmpresa}))
            return falha(QStringLiteral("empresa não encontrada"));
        // An edit not granted fails at once, without retrying.
        if (emp.edit() != db::EditResult::Granted)
            return falha(QStringLiteral("o cadastro da empresa está em uso em outra estação"));
        emp.field(QStringLiteral("imag_emp")).setValue(imagem);
        // A refused post is cancelled, so the row is not left in edit.
        if (!emp.post()) {
            emp.cancel();
            return falha(QStringLiteral("gravação recusada"));
        }
    } catch (const db::Error& e) {
        return falha(e.message());
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
    return ResultadoLogo::Gravado;
}

QString AvisoLogo(ResultadoLogo r, const QString& erro, bool demaisGravadas) {
    // demaisGravadas picks the ending that tells whether the other settings were still saved.
    const QString fim = demaisGravadas ? QStringLiteral(".\r\nAs demais configurações foram gravadas.")
                                       : QStringLiteral(".\r\nAs demais configurações também não foram gravadas.");
    switch (r) {
    case ResultadoLogo::Gravado: return {};
    case ResultadoLogo::SemEmpresa:
        return QStringLiteral("O logotipo não foi gravado: nenhuma empresa está aberta") + fim;
    case ResultadoLogo::SemDireito:
        return QStringLiteral("O logotipo não foi gravado: acesso não permitido ao cadastro de empresas") + fim;
    case ResultadoLogo::Falhou: return QStringLiteral("O logotipo não foi gravado: ") + erro + fim;
    }
    // Reached only for a value outside the enum, which gives no warning.
    return {};
}
