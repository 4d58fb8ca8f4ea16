/*
 * Writes and reads the fixed-width interchange file that carries a company's charts, registries
 * and journal entries. After a 34-character header (period and CNPJ) come registry records in
 * LeiautesIntercambio order, then entry records, each followed by its VD and VC history pieces.
 * Each record is a two-letter tag plus fixed-width fields, in Windows-1252 with CR LF. Export
 * writes through Escrita into a QSaveFile committed only when nothing failed. Import reads the
 * file twice via Leitor and percorre: first checking with VerificacaoPlanos, then, after the CNPJ
 * and repeated-entry questions, writing with Gravacao inside one db::WriteUnit. Refusals,
 * cancellation and write failures travel as exceptions caught at the top.
 */
#include "interchange/Intercambio.h"

#include "core/Contexto.h"
#include "core/CodigosConta.h"
#include "core/Inicio.h"
#include "core/SelecaoEmpresa.h"
#include "core/Periodo.h"
#include "core/Rotinas.h"
#include "companies/PlanoContas.h"
#include "entries/Lancamento.h"
#include "entries/Lotes.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"
#include "platform/text/Dates.h"
#include "platform/text/Encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QVariant>

#include <memory>
#include <optional>

using T = TipoCampoIntercambio;

// ---- Amounts ------------------------------------------------------------------

QChar SeparadorDecimalArquivos(const QString& arquivoIni) {
    // An empty path reads the program's own ini. Only a setting of exactly "." gives a dot;
    // anything else, a missing setting included, gives a comma.
    const IniFile ini(arquivoIni.isEmpty() ? ArquivoIniPrograma() : arquivoIni);
    const QString valor = ini.readString(QStringLiteral("CONFIG"), QStringLiteral("SEPARADOR_DECIMAL")).trimmed();
    return valor == QLatin1String(".") ? u'.' : u',';
}

QString FormataValorArquivo(Money valor, QChar separador) {
    QString texto = valor.format(QStringLiteral("0.00")); // "1234,56", "-3,00"
    // Example: 1234,56 with separator "." becomes "1234.56".
    if (separador != u',')
        texto.replace(u',', separador);
    return texto;
}

namespace {

bool digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Digits only, between `minimo` and `maximo` of them.
bool soDigitos(QStringView t, qsizetype minimo, qsizetype maximo) {
    if (t.size() < minimo || t.size() > maximo)
        return false;
    for (QChar c : t)
        if (!digito(c))
            return false;
    return true;
}

} // namespace

bool LeValorArquivo(const QString& texto, Money& valor) {
    // Accepts an optional leading minus, then 1 to 13 integer digits and, after the first comma
    // (or the first dot when there is no comma), 1 to 4 decimal digits. So "1.234,56" is refused:
    // the comma is the separator and "1.234" is not all digits. `valor` is written only on
    // success.
    QStringView t = QStringView(texto).trimmed();
    const bool negativo = t.startsWith(u'-');
    if (negativo)
        t = t.mid(1);
    qsizetype separador = t.indexOf(u',');
    if (separador < 0)
        separador = t.indexOf(u'.');
    const QStringView inteira = separador < 0 ? t : t.left(separador);
    const QStringView decimais = separador < 0 ? QStringView() : t.mid(separador + 1);
    if (!soDigitos(inteira, 1, 13) || (separador >= 0 && !soDigitos(decimais, 1, 4)))
        return false;
    // Built in integer units, each decimal digit worth a tenth of the one before, so "12,5" gives
    // 12 whole units plus half of one with no floating point.
    int64_t unidades = inteira.toLongLong() * Money::Scale;
    int64_t escala = Money::Scale;
    for (QChar c : decimais) {
        escala /= 10;
        unidades += (c.unicode() - u'0') * escala;
    }
    valor = Money::fromUnits(negativo ? -unidades : unidades);
    return true;
}

// ---- Histories -------------------------------------------------------------------

namespace {

// Stands for a line break inside an encoded history, since a real break would end the record line.
const QString QuebraCodificada = QStringLiteral("%q$l%");
const QString CrLf = QStringLiteral("\r\n");

bool ehAparavel(QChar c) {
    // What CodificaHistorico trims from both ends: spaces and control characters.
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

QString TextoDoArquivoIntercambio(const QString& texto) {
    // Every control character, DEL included, becomes a space, so no text field can split a record
    // line.
    QString t = texto;
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    // One character per byte of the file: what 1252 cannot hold is the "?"
    // the file gets (one for a character outside the Basic Multilingual
    // Plane, which a QString holds in two units).
    return encoding::fromWindows1252(encoding::toWindows1252(t));
}

QString CodificaHistorico(const QString& historico) {
    // Example: "  a\r\nb\rc\n" trims to "a\r\nb\rc", normalises to "a\nb\nc" and comes out as "a",
    // the marker, "b", the marker, "c".
    qsizetype inicio = 0, fim = historico.size();
    while (inicio < fim && ehAparavel(historico[inicio]))
        ++inicio;
    while (fim > inicio && ehAparavel(historico[fim - 1]))
        --fim;
    QString t = historico.mid(inicio, fim - inicio);
    // A lone CR or LF would end the line in the file: every break becomes CR LF first.
    t.replace(CrLf, QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QStringLiteral("\n"), QuebraCodificada);
    // The filter runs last, after the breaks are already markers, so no break is turned into a
    // space.
    return TextoDoArquivoIntercambio(t);
}

QStringList PedacosDoHistorico(const QString& codificado) {
    // Fixed-size slices, the last one possibly shorter. An empty history gives no pieces and
    // therefore no VD or VC lines.
    QStringList pedacos;
    for (qsizetype i = 0; i < codificado.size(); i += TamanhoPedacoHistorico)
        pedacos << codificado.mid(i, TamanhoPedacoHistorico);
    return pedacos;
}

QString DecodificaHistorico(const QString& pecasJuntas) {
    // Called on the pieces already joined, so a marker split across two pieces is found whole.
    // Every break comes back as CR LF, whatever it was before encoding.
    QString t = pecasJuntas;
    t.replace(QuebraCodificada, CrLf);
    return t;
}

// ---- Layouts ----------------------------------------------------------------------

int LeiauteIntercambio::largura() const {
    // Two characters for the tag, then every field's width: HP is 2 + 10 + 40 = 52.
    int total = 2;
    for (const CampoIntercambio& c : campos)
        total += c.largura;
    return total;
}

const QList<LeiauteIntercambio>& LeiautesIntercambio() {
    // Built once, on first use. The order carries meaning: it is the order sections must follow in
    // the file, it matches tabelaDoLeiaute's tables, and index 5 is IndiceLancamentos.
    static const QList<LeiauteIntercambio> leiautes = [] {
        const auto plano = [](bool fiscal) {
            // The first field of each registry layout is the key that import uses to skip existing
            // rows and export sorts by. The fiscal chart adds plag_pla before cvm_pla.
            QList<CampoIntercambio> c{{"cde_pla", 30, T::Texto}, {"cdr_pla", 10, T::Inteiro, true},
                                      {"nom_pla", 40, T::Texto}, {"tip_pla", 1, T::Inteiro},
                                      {"vin_pla", 1, T::Inteiro}, {"cvn_pla", 10, T::Inteiro}};
            if (fiscal)
                c.append({"plag_pla", 30, T::Texto});
            c.append({"cvm_pla", 30, T::Texto});
            return c;
        };
        QList<LeiauteIntercambio> l;
        l.append({"PF", QStringLiteral("plano de contas fiscal"),
                  QStringLiteral("Erro na gravação do plano de conta fiscal!"), plano(true)});
        l.append({"PG", QStringLiteral("plano de contas gerencial"),
                  QStringLiteral("Erro na gravação do plano de conta gerencial!"), plano(false)});
        l.append({"RD", QStringLiteral("receitas e despesas"),
                  QStringLiteral("Erro na gravação do cadastro de receitas e despesas!"),
                  {{"cod_red", 10, T::Inteiro, true},
                   {"nom_red", 40, T::Texto},
                   {"val_red", 15, T::Valor},
                   {"d_c_red", 1, T::Texto},
                   {"e_s_red", 1, T::Texto},
                   {"his_red", 10, T::Inteiro, true},
                   {"n_o_red", 1, T::Texto},
                   {"ccp_red", 30, T::Texto},
                   {"ccn_red", 30, T::Texto},
                   {"ccm_red", 30, T::Texto},
                   {"ccj_red", 30, T::Texto},
                   {"ccd_red", 30, T::Texto},
                   {"ccb_red", 30, T::Texto}}});
        l.append({"HP", QStringLiteral("históricos padrões"),
                  QStringLiteral("Erro na gravação do cadastro de históricos padrões!"),
                  {{"cod_his", 10, T::Inteiro, true}, {"nom_his", 40, T::Texto}}});
        l.append({"CC", QStringLiteral("centros de custo"),
                  QStringLiteral("Erro na gravação do cadastro de centros de custo!"),
                  {{"cod_cen", 11, T::Texto}, {"nom_cen", 30, T::Texto}, {"con_cen", 30, T::Texto},
                   {"his_cen", 10, T::Inteiro, true}}});
        l.append({"LC", QStringLiteral("lançamentos contábeis"),
                  QStringLiteral("Erro na gravação dos lançamentos contábeis!"),
                  {{"dat_lct", 10, T::Data},
                   {"red_lct", 10, T::Inteiro, true},
                   {"cfd_lct", 30, T::Texto},
                   {"ccd_lct", 11, T::Texto},
                   {"chd_lct", 10, T::Inteiro, true},
                   {"cfc_lct", 30, T::Texto},
                   {"ccc_lct", 11, T::Texto},
                   {"chc_lct", 10, T::Inteiro, true},
                   {"val_lct", 15, T::Valor},
                   {"lot_lct", 8, T::Texto},
                   {"cgd_lct", 30, T::Texto},
                   {"cgc_lct", 30, T::Texto}}});
        return l;
    }();
    return leiautes;
}

const LeiauteIntercambio* LeiauteDaTag(const QString& tag) {
    // Linear search by two-letter tag. The pointer is into the static list, which percorre turns
    // back into an index.
    for (const LeiauteIntercambio& l : LeiautesIntercambio())
        if (l.tag == tag)
            return &l;
    return nullptr;
}

QString CaminhoArquivoIntercambio(const QString& pasta) {
    // The fixed file name inside the trimmed, resolved folder.
    return paths::resolve(paths::join(pasta.trimmed(), QString::fromLatin1(NomeArquivoIntercambio)));
}

namespace {

constexpr int IndiceLancamentos = 5; // "LC" in LeiautesIntercambio()
// 10 + 10 + 14: start date, end date and CNPJ digits.
constexpr int LarguraCabecalho = 34;
// Encoded history text of one side beyond which the file is not believed.
constexpr int LimiteHistorico = 64 * 1024;
// Cancellation and progress are checked once every this many records, not on each one.
constexpr int PassoAcompanhamento = 256;

QString tabelaDoLeiaute(int indice, bool secundario) {
    // Parallel to LeiautesIntercambio. With the secondary chart only the two charts change, TbPla
    // to TbPla2 and TbPlaG to TbPlaG2.
    static const char* tabelas[] = {"TbPla", "TbPlaG", "TbReD", "TbHis", "TbCen", "TbLct"};
    QString t = QString::fromLatin1(tabelas[indice]);
    if (secundario && indice < 2)
        t += u'2';
    return t;
}

QStringList unidadesExtras(const QString& empresa, const QString& central) {
    // The central folder joins the write unit only when it is a different folder after cleanPath.
    if (central.isEmpty() || QDir::cleanPath(central) == QDir::cleanPath(empresa))
        return {};
    return {central};
}

ResultadoIntercambio resultado(ResultadoIntercambio::Situacao s, const QString& mensagem = {}, qint64 linha = 0) {
    ResultadoIntercambio r;
    r.situacao = s;
    r.mensagem = mensagem;
    r.linha = linha;
    return r;
}

void status(const AcompanhamentoIntercambio& a, const QString& texto) {
    if (a.status)
        a.status(texto);
}

// Thrown from the progress checks to unwind to the top, where the export cancels its save and the
// import never reaches its commit.
struct Cancelamento {};

// ---- Writing -----------------------------------------------------------------------

class Escrita {
public:
    Escrita(QSaveFile& arquivo, QChar separador) : arquivo_(arquivo), separador_(separador) {}

    // A short write only sets falhou_. The export checks it once, before commit, instead of
    // stopping mid-file.
    void linha(const QString& texto) {
        QByteArray b = encoding::toWindows1252(texto);
        b.append("\r\n", 2);
        if (arquivo_.write(b) != b.size())
            falhou_ = true;
    }

    // One record from the current row of `dados`.
    void registro(const LeiauteIntercambio& l, db::Dataset& dados, const QString& quem) {
        QString texto = l.tag;
        for (const CampoIntercambio& c : l.campos) {
            const db::Field f = dados.field(c.coluna);
            QString valor;
            // A null field is written as blanks of the field's width. Text passes through
            // RemoveQuebras and the 1252 filter so it stays on one line.
            if (!f.isNull()) {
                switch (c.tipo) {
                case T::Texto:
                    valor = TextoDoArquivoIntercambio(RemoveQuebras(f.asString()));
                    break;
                case T::Inteiro:
                    valor = QString::number(f.asInteger());
                    break;
                case T::Valor:
                    valor = FormataValorArquivo(f.asMoney(), separador_);
                    break;
                case T::Data:
                    valor = datas::toText(f.asDate());
                    break;
                }
                // Only non-text values are measured. One that is too wide is recorded in
                // `problemas` with its registry and key and still written; ExportaIntercambio then
                // discards the whole file.
                if (c.tipo != T::Texto && valor.size() > c.largura)
                    problemas << QStringLiteral("%1, %2: %3 = %4 não cabe em %5 posição(ões)")
                                     .arg(l.descricao, quem, c.coluna, valor)
                                     .arg(c.largura);
            }
            texto += AlignText(valor, c.largura);
        }
        linha(texto);
    }

    bool falhou() const { return falhou_; }
    QStringList problemas;

private:
    QSaveFile& arquivo_;
    QChar separador_;
    bool falhou_ = false;
};

// Codes as query parameters: ":P0, :P1, ..." bound to the values.
template <typename V>
QString parametros(db::Query& q, const QString& prefixo, const QList<V>& valores) {
    // Binds each value as its own parameter and returns the list for an IN clause: three history
    // codes with prefix "H" give ":H0, :H1, :H2". Callers skip an empty list.
    QStringList nomes;
    for (int i = 0; i < valores.size(); ++i) {
        const QString nome = prefixo + QString::number(i);
        nomes << u':' + nome;
        q.setParam(nome, QVariant::fromValue(valores[i]));
    }
    return nomes.join(QStringLiteral(", "));
}

// ---- Reading -----------------------------------------------------------------------

struct Recusa {
    qint64 linha;
    QString motivo;
};

struct FalhaGravacao {
    // `texto` is the layout's own write-error message and `falha` the exception's text; the top
    // joins them with CR LF.
    QString texto;
    QString falha;
};

class Leitor {
public:
    explicit Leitor(const QString& caminho) : arquivo_(caminho) {}
    bool abre() {
        if (!arquivo_.open(QIODevice::ReadOnly))
            return false;
        // The size is taken once so that percentual can report progress by bytes read.
        tamanho_ = arquivo_.size();
        return true;
    }
    void volta() {
        // Rewinds for the second pass and restarts the line count, so refusals in either pass name
        // the same line.
        arquivo_.seek(0);
        numero_ = 0;
    }
    // The next line without its line end; false at the end of the file.
    bool proxima(QString& linha) {
        if (arquivo_.atEnd())
            return false;
        // Reads a little past the longest allowed line, enough for its CR LF. A line over the
        // limit then shows up as a chunk without LF, or as too long once its ending is stripped.
        QByteArray b = arquivo_.readLine(LimiteLinhaIntercambio + 3);
        ++numero_;
        // A line ends at LF, and a CR just before it is dropped too. A chunk without LF counts as
        // too long when more of the file follows or when it already exceeds the limit; otherwise
        // it is a last line that lost its ending.
        if (b.endsWith('\n')) {
            b.chop(1);
            if (b.endsWith('\r'))
                b.chop(1);
        } else if (!arquivo_.atEnd() || b.size() > LimiteLinhaIntercambio) {
            throw Recusa{numero_, QStringLiteral("linha longa demais (mais de %1 caracteres)")
                                      .arg(LimiteLinhaIntercambio)};
        } else {
            throw Recusa{numero_, QStringLiteral("arquivo truncado: a última linha não termina com CR LF")};
        }
        if (b.size() > LimiteLinhaIntercambio)
            throw Recusa{numero_, QStringLiteral("linha longa demais (mais de %1 caracteres)")
                                      .arg(LimiteLinhaIntercambio)};
        // Checked after the ending is removed, so any byte below 0x20 that is left refuses the
        // file, a tab or a stray CR included. Higher bytes are Windows-1252 characters and pass.
        for (const char c : std::as_const(b))
            if (static_cast<unsigned char>(c) < 0x20)
                throw Recusa{numero_, QStringLiteral("caractere de controle no meio da linha")};
        linha = encoding::fromWindows1252(b);
        return true;
    }
    qint64 numero() const { return numero_; }
    // Percent of bytes consumed; an empty file counts as done.
    int percentual() const { return tamanho_ > 0 ? int(arquivo_.pos() * 100 / tamanho_) : 100; }

private:
    QFile arquivo_;
    qint64 tamanho_ = 0;
    qint64 numero_ = 0;
};

struct Cabecalho {
    QDate inicio, fim;
    QString cnpj; // positions 21-34 as they are
};

const QString ErroDatasCabecalho =
    QStringLiteral("Erro nas datas de indicação do período do arquivo de importação!");

// "dd/mm/yyyy" exactly, a date that exists.
QDate dataEstrita(QStringView t) {
    if (t.size() != 10 || t[2] != u'/' || t[5] != u'/' || !soDigitos(t.mid(0, 2), 2, 2) ||
        !soDigitos(t.mid(3, 2), 2, 2) || !soDigitos(t.mid(6, 4), 4, 4))
        return {};
    // The parts build a QDate that is invalid for a day the month lacks, and that invalid date is
    // what the callers refuse.
    return QDate(t.mid(6, 4).toInt(), t.mid(3, 2).toInt(), t.mid(0, 2).toInt());
}

// The fields of one record line, checked and converted: null for a blank
// field, qint64 for integers, Money (as units) for amounts, QDate for dates.
QVariantList camposDaLinha(const LeiauteIntercambio& l, const QString& linha, qint64 n) {
    // The width must be exact, trailing blanks included. Each field is then cut at its fixed
    // position after the two-letter tag and trimmed.
    if (linha.size() != l.largura())
        throw Recusa{n, QStringLiteral("registro \"%1\" (%2) com %3 caracteres, em vez de %4")
                            .arg(l.tag, l.descricao)
                            .arg(linha.size())
                            .arg(l.largura())};
    QVariantList valores;
    valores.reserve(l.campos.size());
    int pos = 2;
    for (const CampoIntercambio& c : l.campos) {
        const QStringView t = QStringView(linha).mid(pos, c.largura).trimmed();
        // One-based character position of the field, for the message.
        const int coluna = pos + 1;
        pos += c.largura;
        // A blank field becomes a null value. Gravacao leaves it unset, and lancamentoDaLinha
        // reads it as 0 or as empty text.
        if (t.isEmpty()) {
            valores << QVariant();
            continue;
        }
        const auto recusa = [&](const char* oque) {
            return Recusa{n, QStringLiteral("%1 \"%2\" no campo %3 (posição %4)")
                                 .arg(QString::fromUtf8(oque), t.toString(), c.coluna)
                                 .arg(coluna)};
        };
        switch (c.tipo) {
        case T::Texto:
            valores << t.toString();
            break;
        case T::Inteiro:
            // An optional minus, then 1 to 10 digits. Fields marked as codes also refuse a minus
            // and anything above MaximoCodigoIntercambio.
            if (!soDigitos(t.startsWith(u'-') ? t.mid(1) : t, 1, 10))
                throw recusa("número inválido");
            if (c.codigo && (t.startsWith(u'-') || t.toLongLong() > MaximoCodigoIntercambio))
                throw recusa("código inválido");
            valores << t.toLongLong();
            break;
        case T::Valor: {
            Money m;
            if (!LeValorArquivo(t.toString(), m))
                throw recusa("valor inválido");
            // Amounts travel as Money units in a qint64, so the value stays exact until Gravacao
            // rebuilds the Money.
            valores << QVariant::fromValue(m.units());
            break;
        }
        case T::Data: {
            const QDate d = dataEstrita(t);
            if (!d.isValid())
                throw recusa("data inválida");
            valores << d;
            break;
        }
        }
    }
    // Every registry record needs its key, the first field; entries are exempt.
    if (l.tag != QLatin1String("LC") && valores.first().isNull())
        throw Recusa{n, QStringLiteral("registro \"%1\" (%2) sem código").arg(l.tag, l.descricao)};
    return valores;
}

struct RegistroLido {
    int indice = 0; // in LeiautesIntercambio()
    QVariantList valores;
    qint64 linha = 0;
};

struct Visitante {
    // Each callback is optional and is tested before it is called. The checking pass sets no
    // novaSecao.
    std::function<void(int indice)> novaSecao;
    std::function<void(const RegistroLido&)> cadastro;
    std::function<void(Lancamento&, qint64 linha)> lancamento;
};

Lancamento lancamentoDaLinha(const QVariantList& v, qint64 n, const Cabecalho& cab) {
    // Indices follow the LC layout: 0 date, 1 revenue/expense, 2-4 debit account, cost centre and
    // history, 5-7 the same for credit, 8 value, 9 batch, 10-11 managerial accounts.
    const auto texto = [&](int i) { return v[i].toString(); };
    const auto inteiro = [&](int i) { return v[i].toLongLong(); };
    Lancamento l;
    l.data = v[0].toDate();
    if (!l.data.isValid())
        throw Recusa{n, QStringLiteral("lançamento sem data")};
    // Entries must fall inside the header's period, ends included, which is also the range
    // condicoesRepetidos counts and deletes.
    if (l.data < cab.inicio || l.data > cab.fim)
        throw Recusa{n, QStringLiteral("lançamento de %1 fora do período do arquivo (%2 a %3)")
                            .arg(datas::toText(l.data), datas::toText(cab.inicio), datas::toText(cab.fim))};
    l.receitaDespesa = inteiro(1);
    l.contaFiscalDebito = texto(2);
    l.centroCustoDebito = texto(3);
    l.historicoDebito = inteiro(4);
    l.contaFiscalCredito = texto(5);
    l.centroCustoCredito = texto(6);
    l.historicoCredito = inteiro(7);
    l.valor = Money::fromUnits(inteiro(8));
    // A zero value is refused here, before anything is written.
    if (l.valor == Money())
        throw Recusa{n, QStringLiteral("lançamento com valor zero")};
    const QString lote = texto(9);
    if (!lote.isEmpty()) {
        // A batch is stored as its normalised key, and one NormalizaChaveLote cannot normalise
        // refuses the file.
        const std::optional<QString> chave = NormalizaChaveLote(lote);
        if (!chave)
            throw Recusa{n, QStringLiteral("lote inválido \"%1\"").arg(lote)};
        l.lote = *chave;
    }
    l.contaGerencialDebito = texto(10);
    l.contaGerencialCredito = texto(11);
    l.origem = QString::fromLatin1(OrigemIntercambio);
    l.numero = 1; // numbered when written
    // Runs with the provisional number 1 and lists every broken rule in one refusal. The number
    // goes back to 0 afterwards, since Gravacao gives the real one.
    const QStringList quebradas = InvariantesQuebradas(l);
    if (!quebradas.isEmpty())
        throw Recusa{n, QStringLiteral("lançamento inválido (%1)").arg(quebradas.join(QStringLiteral(", ")))};
    l.numero = 0;
    return l;
}

Cabecalho leCabecalho(Leitor& leitor) {
    QString linha;
    if (!leitor.proxima(linha))
        throw Recusa{1, QStringLiteral("o arquivo está vazio")};
    // The UTF-8 byte order mark, read through Windows-1252, shows as three characters at the
    // start. It gets its own message instead of a date error.
    if (linha.startsWith(encoding::fromWindows1252("\xEF\xBB\xBF")))
        throw Recusa{1, QStringLiteral("o arquivo começa com a marca de ordem de bytes do UTF-8; "
                                       "o arquivo de intercâmbio é gravado em Windows-1252, sem ela")};
    Cabecalho c;
    c.inicio = dataEstrita(QStringView(linha).mid(0, 10).trimmed());
    c.fim = dataEstrita(QStringView(linha).mid(10, 10).trimmed());
    if (!c.inicio.isValid() || !c.fim.isValid() || c.inicio > c.fim)
        throw Recusa{0, ErroDatasCabecalho};
    if (linha.size() != LarguraCabecalho)
        throw Recusa{1, QStringLiteral("cabeçalho com %1 caracteres, em vez de %2")
                            .arg(linha.size())
                            .arg(LarguraCabecalho)};
    // Positions 21 to 34, compared as they stand with the company's CNPJ digits.
    c.cnpj = linha.mid(20, 14);
    return c;
}

// The lines after the header, in order, each checked; registries and whole
// entries (with their histories) are handed to the visitor.
void percorre(Leitor& leitor, const Cabecalho& cab, const Visitante& v, const AcompanhamentoIntercambio& a,
              int base, int faixa) {
    // `secao` is the index of the last record type seen. `pendente` holds the latest entry until
    // all its history pieces are read.
    int secao = -1;
    std::optional<Lancamento> pendente;
    qint64 linhaPendente = 0;
    QString debito, credito;
    bool algumLancamento = false;
    // Hands the pending entry over with its joined, decoded histories and clears the buffers. It
    // is called before each new entry and once at the end, so the visitor gets every entry with
    // its full history.
    const auto fechaPendente = [&] {
        if (!pendente)
            return;
        pendente->historicoVariavelDebito = DecodificaHistorico(debito);
        pendente->historicoVariavelCredito = DecodificaHistorico(credito);
        if (v.lancamento)
            v.lancamento(*pendente, linhaPendente);
        pendente.reset();
        debito.clear();
        credito.clear();
    };
    QString linha;
    int contador = 0;
    while (leitor.proxima(linha)) {
        const qint64 n = leitor.numero();
        if (++contador % PassoAcompanhamento == 0) {
            if (a.cancelado && a.cancelado())
                throw Cancelamento{};
            if (a.progresso)
                a.progresso(base + leitor.percentual() * faixa / 100);
        }
        const QString tag = linha.left(2);
        if (tag == QLatin1String("VD") || tag == QLatin1String("VC")) {
            // History lines are valid only after an entry, never in a registry section.
            if (!pendente)
                throw Recusa{n, QStringLiteral("histórico \"%1\" sem lançamento antes dele").arg(tag)};
            const QString peca = linha.mid(2);
            // A piece must hold 1 to TamanhoPedacoHistorico characters, which is how
            // PedacosDoHistorico slices them.
            if (peca.isEmpty() || peca.size() > TamanhoPedacoHistorico)
                throw Recusa{n, QStringLiteral("pedaço de histórico com %1 caracteres (de 1 a %2)")
                                    .arg(peca.size())
                                    .arg(TamanhoPedacoHistorico)};
            QString& destino = tag == QLatin1String("VD") ? debito : credito;
            destino += peca;
            // Checked per side as pieces arrive. The message names the entry's line, not the
            // piece's.
            if (destino.size() > LimiteHistorico)
                throw Recusa{n, QStringLiteral("histórico do lançamento da linha %1 longo demais").arg(linhaPendente)};
            continue;
        }
        const LeiauteIntercambio* l = LeiauteDaTag(tag);
        if (!l)
            throw Recusa{n, QStringLiteral("tipo de registro desconhecido \"%1\"").arg(tag)};
        // LeiauteDaTag returns a pointer into the same static list, so the difference is the
        // layout's index.
        const int indice = int(l - LeiautesIntercambio().constData());
        // A section may run on, but the file cannot go back: a PF record after any HP record is
        // refused.
        if (indice < secao)
            throw Recusa{n, QStringLiteral("registro \"%1\" (%2) fora de ordem").arg(tag, l->descricao)};
        // novaSecao fires only when the record type changes, which drives the status text of the
        // writing pass.
        if (indice != secao && v.novaSecao)
            v.novaSecao(indice);
        secao = indice;
        const QVariantList valores = camposDaLinha(*l, linha, n);
        // A new entry closes the previous one first, so VD and VC lines attach to the entry just
        // above them.
        if (indice == IndiceLancamentos) {
            fechaPendente();
            pendente = lancamentoDaLinha(valores, n, cab);
            linhaPendente = n;
            algumLancamento = true;
        } else if (v.cadastro) {
            v.cadastro({indice, valores, n});
        }
    }
    // The last entry is closed here. A file with registries but no entry is refused as incomplete,
    // at the line after the last.
    fechaPendente();
    if (!algumLancamento)
        throw Recusa{leitor.numero() + 1, QStringLiteral("o arquivo termina sem lançamentos (está incompleto)")};
}

QString mensagemRecusa(const Recusa& r) {
    if (r.linha <= 0)
        return r.motivo;
    return QStringLiteral("Arquivo de importação recusado, linha %1: %2.\r\nNada foi importado.")
        .arg(r.linha)
        .arg(r.motivo);
}

// The charts' accounts the file adds (existing ones stay as they are): a
// reduced code another account holds, in the chart or earlier in the file,
// refuses the file at the account's line; so does an entry whose account is
// neither in the chart nor among the file's accounts.
class VerificacaoPlanos {
public:
    explicit VerificacaoPlanos(const PedidoImportacaoIntercambio& p) : pedido_(p) {}

    void cadastro(const RegistroLido& r) {
        // Only the two charts, indices 0 and 1, are checked.
        if (r.indice > 1)
            return;
        Plano& plano = carrega(r.indice);
        const QString codigo = r.valores.first().toString();
        // An account already in the chart, or earlier in the file, is left as it is, and its
        // reduced code is not checked again.
        if (plano.contas.contains(codigo))
            return;
        plano.contas.insert(codigo);
        // A blank reduced code reads as 0 and is not checked for owners.
        const qint64 reduzido = r.valores.value(1).toLongLong();
        if (reduzido <= 0)
            return;
        const auto dono = plano.donos.constFind(reduzido);
        // Example: the chart has reduced code 10 on "1.01"; a new account "1.02" with reduced code
        // 10 refuses the file at its line.
        if (dono != plano.donos.cend())
            throw Recusa{r.linha, QStringLiteral("o código reduzido %1 da conta %2 já é da conta %3")
                                      .arg(reduzido)
                                      .arg(codigo, *dono)};
        plano.donos.insert(reduzido, codigo);
    }

    void lancamento(const Lancamento& l, qint64 linha) {
        // Blank accounts pass. LC is the last section, so by the time entries arrive every chart
        // record in the file has been seen.
        const auto confere = [&](int indice, const QString& conta, const char* lado) {
            if (!conta.isEmpty() && !carrega(indice).contas.contains(conta))
                throw Recusa{linha, QStringLiteral("conta %1 \"%2\" do lançamento não está no plano %3 nem no arquivo")
                                        .arg(QString::fromUtf8(lado), conta,
                                             indice == 0 ? QStringLiteral("fiscal") : QStringLiteral("gerencial"))};
        };
        confere(0, l.contaFiscalDebito, "de débito");
        confere(0, l.contaFiscalCredito, "de crédito");
        confere(1, l.contaGerencialDebito, "gerencial de débito");
        confere(1, l.contaGerencialCredito, "gerencial de crédito");
    }

private:
    struct Plano {
        bool lido = false;
        QSet<QString> contas;
        QHash<qint64, QString> donos; // reduced code -> structural code
    };
    Plano& carrega(int indice) {
        // Read lazily, once per chart, from the central folder; a chart that neither records nor
        // entries touch costs no query.
        Plano& p = planos_[indice];
        if (p.lido)
            return p;
        p.lido = true;
        db::Query q;
        q.setName(QStringLiteral("QReduzidos"));
        q.setDatabaseName(pedido_.pastaCentral);
        q.addLine(QStringLiteral("SELECT CDE_PLA, CDR_PLA FROM ") + tabelaDoLeiaute(indice, pedido_.planoSecundario));
        q.setUnidirectional(true);
        q.open();
        for (; !q.eof(); q.next()) {
            const QString codigo = q.field(0).asString();
            p.contas.insert(codigo);
            const qint64 reduzido = q.field(1).asInteger();
            if (reduzido > 0)
                p.donos.insert(reduzido, codigo);
        }
        return p;
    }

    const PedidoImportacaoIntercambio& pedido_;
    Plano planos_[2];
};

// Writes what the second reading hands over, inside the caller's unit.
class Gravacao {
public:
    Gravacao(const PedidoImportacaoIntercambio& p, db::WriteUnit& unidade) : pedido_(p) {
        // The next entry number is taken once, through the write unit, and later entries count on
        // from it in memory.
        proximo_ = ProximoNumeroLancamento(unidade, QStringLiteral("TbLct"));
    }

    void cadastro(const RegistroLido& r) {
        const LeiauteIntercambio& l = LeiautesIntercambio()[r.indice];
        try {
            Tabela& t = tabela(r.indice);
            const QString chave = r.valores.first().toString();
            // An existing key, in the table or written earlier in this run, leaves the row alone,
            // so the file never replaces a registry row.
            if (t.chaves.contains(chave))
                return;
            t.cursor.append();
            for (int i = 0; i < l.campos.size(); ++i) {
                const QVariant& v = r.valores[i];
                // Blank fields are left unset on the new row.
                if (v.isNull())
                    continue;
                db::Field f = t.cursor.field(l.campos[i].coluna);
                if (l.campos[i].tipo == T::Valor)
                    f.setMoney(Money::fromUnits(v.toLongLong()));
                else
                    f.setValue(v);
            }
            // The fiscal chart's reduced code carries its check digit, and a
            // new account the natures its card would propose.
            const qint64 reduzido = r.indice == 0 ? r.valores.value(1).toLongLong() : 0;
            if (reduzido > 0)
                t.cursor.field(QStringLiteral("dig_pla")).setInteger(DigitoVerificador(int(reduzido)));
            if (r.indice == 0)
                PropoeNaturezas(t.cursor, chave);
            t.cursor.post();
            t.chaves.insert(chave);
            ++cadastros;
        } catch (const std::exception& e) {
            throw FalhaGravacao{l.erroGravacao, QString::fromUtf8(e.what())};
        }
    }

    void lancamento(Lancamento& l) {
        try {
            if (!diario_) {
                diario_ = std::make_unique<db::Table>();
                diario_->setDatabaseName(pedido_.pastaEmpresa);
                diario_->setTableName(QStringLiteral("TbLct"));
                diario_->open();
            }
            // The number comes from the in-memory counter before the row is appended.
            l.numero = proximo_++;
            diario_->append();
            try {
                EscreveLancamento(*diario_, l);
                // A failed write or post cancels the half-made row before the error travels up.
                diario_->post();
            } catch (...) {
                diario_->cancel();
                throw;
            }
            // Only recorded here. The totals change when ImportaIntercambio calls movimento.aplica
            // before commit.
            movimento.entra(QStringLiteral("TbLct"), l);
            ++lancamentos;
        } catch (const std::exception& e) {
            throw FalhaGravacao{LeiautesIntercambio()[IndiceLancamentos].erroGravacao, QString::fromUtf8(e.what())};
        }
    }

    MovimentoTotais movimento;
    int cadastros = 0;
    int lancamentos = 0;

private:
    struct Tabela {
        db::Table cursor;
        QSet<QString> chaves;
    };
    Tabela& tabela(int indice) {
        // Opened lazily per registry: existing keys are read once from the central folder, then
        // the table is opened for appends.
        auto& t = tabelas_[indice];
        if (t)
            return *t;
        t = std::make_unique<Tabela>();
        const QString nome = tabelaDoLeiaute(indice, pedido_.planoSecundario);
        const QString chave = LeiautesIntercambio()[indice].campos.first().coluna;
        db::Query q;
        q.setName(QStringLiteral("QChaves"));
        q.setDatabaseName(pedido_.pastaCentral);
        q.addLine(QStringLiteral("SELECT ") + chave + QStringLiteral(" FROM ") + nome);
        q.open();
        for (q.first(); !q.eof(); q.next())
            t->chaves.insert(q.field(0).isNull() ? QString() : q.field(0).value().toString());
        t->cursor.setDatabaseName(pedido_.pastaCentral);
        t->cursor.setTableName(nome);
        t->cursor.open();
        return *t;
    }

    const PedidoImportacaoIntercambio& pedido_;
    qint64 proximo_ = 1;
    std::unique_ptr<db::Table> diario_;
    // One slot per registry layout; TbLct is handled by diario_.
    std::unique_ptr<Tabela> tabelas_[IndiceLancamentos];
};

void condicoesRepetidos(db::Query& q, const Cabecalho& cab) {
    // The same condition counts, selects and deletes the repeated entries: origin "TXT" inside the
    // header's period, ends included.
    q.addLine(QStringLiteral("WHERE ( DAT_LCT BETWEEN :DATA1 AND :DATA2 ) AND"));
    q.addLine(QStringLiteral("      ( ORL_LCT = \"TXT\" )"));
    q.setParam(QStringLiteral("DATA1"), cab.inicio);
    q.setParam(QStringLiteral("DATA2"), cab.fim);
}

} // namespace

// ---- The window's fields -----------------------------------------------------------

DataDoCampoIntercambio LeDataIntercambio(const QString& texto) {
    // Only spaces within the first ten characters get this message; anything else is left to
    // datas::fromText.
    if (texto.left(10).contains(u' '))
        return {{}, QStringLiteral("Não pode haver espaços numa data!")};
    return {datas::fromText(texto), {}};
}

bool PastaIntercambioExiste(const QString& pasta) {
    const QString t = pasta.trimmed();
    // A blank name is never a folder; otherwise the resolved path must be an existing directory.
    return !t.isEmpty() && QFileInfo(paths::resolve(t)).isDir();
}

// ---- Export -----------------------------------------------------------------------

ResultadoIntercambio ExportaIntercambio(const PedidoExportacao& p, const AcompanhamentoIntercambio& a) {
    using S = ResultadoIntercambio::Situacao;
    // Entries of the period not marked by ENC_LCT (0 or null), narrowed by each filter that is not
    // empty. History and cost-centre filters match either side.
    db::Query q;
    q.setName(QStringLiteral("QExporta"));
    q.setDatabaseName(p.pastaEmpresa);
    q.addLine(QStringLiteral("SELECT *"));
    q.addLine(QStringLiteral("FROM TBLCT"));
    q.addLine(QStringLiteral("WHERE (DAT_LCT BETWEEN :DATA1 AND :DATA2) AND"));
    q.addLine(QStringLiteral("      ( (ENC_LCT = 0) OR (ENC_LCT IS NULL) )"));
    const FiltrosExportacao& f = p.filtros;
    if (!f.historicos.isEmpty()) {
        const QString h = parametros(q, QStringLiteral("H"), f.historicos);
        q.addLine(QStringLiteral(" AND ( (CHD_LCT IN (") + h + QStringLiteral(")) OR"));
        q.addLine(QStringLiteral("       (CHC_LCT IN (") + h + QStringLiteral(")) )"));
    }
    if (!f.receitas.isEmpty())
        q.addLine(QStringLiteral(" AND (RED_LCT IN (") + parametros(q, QStringLiteral("R"), f.receitas) +
                  QStringLiteral("))"));
    if (!f.centros.isEmpty()) {
        const QString c = parametros(q, QStringLiteral("C"), f.centros);
        q.addLine(QStringLiteral(" AND ( (CCD_LCT IN (") + c + QStringLiteral(")) OR"));
        q.addLine(QStringLiteral("       (CCC_LCT IN (") + c + QStringLiteral(")) )"));
    }
    q.addLine(QStringLiteral("ORDER BY NUM_LCT"));
    q.setParam(QStringLiteral("DATA1"), p.dataInicial);
    q.setParam(QStringLiteral("DATA2"), p.dataFinal);
    try {
        q.open();
    } catch (const db::Error& e) {
        // The failed SQL is logged under the window's name before the failure is returned.
        GravaErroSQL(q.name(), p.janela, q.sqlText());
        return resultado(S::Falhou, QStringLiteral("Erro na consulta aos lançamentos!\r\n") + e.message());
    }
    if (q.eof())
        return resultado(S::Recusado, QStringLiteral("Não há lançamentos no período informado!"));

    const QString caminho = CaminhoArquivoIntercambio(p.pastaDestino);
    QSaveFile arquivo(caminho);
    // QSaveFile leaves the previous file in place until commit; the cancelled paths below call
    // cancelWriting.
    if (!arquivo.open(QIODevice::WriteOnly))
        return resultado(S::Falhou, QStringLiteral("Erro na criação do arquivo: ") + caminho);
    Escrita escrita(arquivo, p.separadorDecimal);
    ResultadoIntercambio r;
    int contador = 0;
    const auto acompanha = [&](int percentual) {
        // Only every PassoAcompanhamento-th record checks for cancellation and reports progress.
        if (++contador % PassoAcompanhamento != 0)
            return;
        if (a.cancelado && a.cancelado())
            throw Cancelamento{};
        if (a.progresso)
            a.progresso(percentual);
    };
    try {
        // Laid out at widths 10, 10 and 14, which make LarguraCabecalho in all; the CNPJ keeps
        // only its digits.
        escrita.linha(AlignText(datas::toText(p.dataInicial), 10) + AlignText(datas::toText(p.dataFinal), 10) +
                      AlignText(SoNumeros(p.cnpj), 14));
        const QList<LeiauteIntercambio>& leiautes = LeiautesIntercambio();
        // The five registries in layout order, read from the central folder and sorted by key.
        // Progress reports i * 4, from 0 to 16.
        for (int i = 0; i < IndiceLancamentos; ++i) {
            const LeiauteIntercambio& l = leiautes[i];
            const QString chave = l.campos.first().coluna;
            db::Query cad;
            cad.setName(QStringLiteral("QCadastro"));
            cad.setDatabaseName(p.pastaCentral);
            cad.addLine(QStringLiteral("SELECT * FROM ") + tabelaDoLeiaute(i, p.planoSecundario) +
                        QStringLiteral(" ORDER BY ") + chave);
            cad.open();
            for (cad.first(); !cad.eof(); cad.next()) {
                // The trimmed key names the record in any problem message.
                escrita.registro(l, cad, cad.field(chave).asString().trimmed());
                ++r.cadastros;
                acompanha(i * 4);
            }
        }
        const LeiauteIntercambio& lc = leiautes[IndiceLancamentos];
        // Entries take progress from 20 to 100 in proportion; qMax guards against a zero count.
        const int total = q.recordCount();
        for (q.first(); !q.eof(); q.next()) {
            escrita.registro(lc, q, QStringLiteral("lançamento ") + q.field(QStringLiteral("NUM_LCT")).asString());
            const auto historico = [&](const char* coluna, const QString& tag) {
                // The debit history's pieces follow the entry as VD lines, then the credit pieces
                // as VC lines; an empty history adds none.
                for (const QString& peca :
                     PedacosDoHistorico(CodificaHistorico(q.field(QString::fromLatin1(coluna)).asString())))
                    escrita.linha(tag + peca);
            };
            historico("HVD_LCT", QStringLiteral("VD"));
            historico("HVC_LCT", QStringLiteral("VC"));
            ++r.lancamentos;
            acompanha(20 + int(qint64(r.lancamentos) * 80 / qMax(1, total)));
        }
    } catch (const Cancelamento&) {
        arquivo.cancelWriting();
        return resultado(S::Cancelado, QStringLiteral("Exportação cancelada: nenhum arquivo foi gerado."));
    } catch (const db::Error& e) {
        arquivo.cancelWriting();
        GravaErroSQL(e.queryName(), p.janela, e.sqlText());
        return resultado(S::Falhou, QStringLiteral("Erro na leitura dos cadastros!\r\n") + e.message());
    }
    if (!escrita.problemas.isEmpty()) {
        arquivo.cancelWriting();
        // At most 20 problems are listed, then a count of the rest, and no file is written.
        QStringList lista = escrita.problemas.mid(0, 20);
        if (escrita.problemas.size() > 20)
            lista << QStringLiteral("... e mais %1").arg(escrita.problemas.size() - 20);
        return resultado(S::Recusado,
                         QStringLiteral("Valores que não cabem no arquivo de exportação:\r\n") +
                             lista.join(CrLf) + QStringLiteral("\r\nNenhum arquivo foi gerado."));
    }
    // A short write during the run or a failed commit both fail the export.
    if (escrita.falhou() || !arquivo.commit())
        return resultado(S::Falhou, QStringLiteral("Erro na gravação do arquivo: ") + caminho);
    if (a.progresso)
        a.progresso(100);
    return r;
}

// ---- Import -----------------------------------------------------------------------

ResultadoIntercambio ImportaIntercambio(const PedidoImportacaoIntercambio& p, const AcompanhamentoIntercambio& a) {
    using S = ResultadoIntercambio::Situacao;
    status(a, QStringLiteral("Abrindo arquivo de importação..."));
    const QString caminho = CaminhoArquivoIntercambio(p.pastaOrigem);
    // Checked before opening: a missing file, or one over LimiteArquivoIntercambio bytes, is
    // refused without being read.
    if (!QFileInfo(caminho).isFile())
        return resultado(S::Recusado, QStringLiteral("Arquivo de importação não encontrado em: ") + p.pastaOrigem);
    if (QFileInfo(caminho).size() > LimiteArquivoIntercambio)
        return resultado(S::Recusado, QStringLiteral("Arquivo de importação grande demais (o limite é de %1 bytes): %2")
                                          .arg(LimiteArquivoIntercambio)
                                          .arg(caminho));
    Leitor leitor(caminho);
    if (!leitor.abre())
        return resultado(S::Falhou, QStringLiteral("Erro na abertura do arquivo: ") + caminho);

    try {
        status(a, QStringLiteral("Lendo período..."));
        const Cabecalho cab = leCabecalho(leitor);
        // Compared with the company's CNPJ reduced to digits; a mismatch goes on only when the
        // user confirms.
        if (SoNumeros(p.cnpj) != cab.cnpj &&
            !msg::askYesCancel(QStringLiteral("O arquivo que está sendo importado foi gerado por uma empresa\r\n"
                                              "com CNPJ diferente da empresa selecionada atualmente.\r\n\r\n"
                                              "Continuar com a importação?")))
            return resultado(S::Desistiu);

        // The whole file first: nothing is asked or written for a file that would be refused.
        status(a, QStringLiteral("Verificando o arquivo de importação..."));
        VerificacaoPlanos planos(p);
        Visitante verifica;
        verifica.cadastro = [&](const RegistroLido& reg) { planos.cadastro(reg); };
        verifica.lancamento = [&](Lancamento& l, qint64 linha) { planos.lancamento(l, linha); };
        // First pass, progress 0 to 50. VerificacaoPlanos reads the charts from the central folder
        // only as they are needed.
        percorre(leitor, cab, verifica, a, 0, 50);

        status(a, QStringLiteral("Verificando lançamentos repetidos..."));
        qint64 repetidos = 0;
        {
            db::Query q;
            q.setName(QStringLiteral("QRepetidos"));
            q.setDatabaseName(p.pastaEmpresa);
            q.addLine(QStringLiteral("SELECT COUNT(NUM_LCT) AS LANC"));
            q.addLine(QStringLiteral("FROM TBLCT"));
            condicoesRepetidos(q, cab);
            try {
                q.open();
            } catch (const db::Error& e) {
                GravaErroSQL(q.name(), p.janela, q.sqlText());
                return resultado(S::Falhou, QStringLiteral("Erro na consulta de lançamentos!\r\n") + e.message());
            }
            // Entries of this file's period with the import origin already in the journal.
            repetidos = q.field(QStringLiteral("LANC")).asInteger();
        }
        status(a, {});
        // With repeated entries, the import goes on only if the user agrees to delete them first.
        if (repetidos > 0 &&
            !msg::askDeletion(QStringLiteral("Já existem lançamentos importados no mesmo período.\r\n"
                                             "Deseja excluir estes lançamentos para importá-los novamente?"),
                              msg::Kind::Warning, msg::Buttons::YesCancel))
            return resultado(S::Desistiu);

        // The unit covers the company folder and, when it differs, the central folder; the run
        // commits it only at the very end.
        db::WriteUnit unidade(p.pastaEmpresa, unidadesExtras(p.pastaEmpresa, p.pastaCentral));
        // The next entry number is read here, before the repeated entries are deleted.
        Gravacao gravacao(p, unidade);
        ResultadoIntercambio r;
        if (repetidos > 0) {
            status(a, QStringLiteral("Excluindo lançamentos repetidos..."));
            db::Query sel;
            sel.setName(QStringLiteral("QRepetidos"));
            sel.setDatabaseName(p.pastaEmpresa);
            db::Query del;
            del.setName(QStringLiteral("QExcluiRepetidos"));
            del.setDatabaseName(p.pastaEmpresa);
            try {
                sel.addLine(QStringLiteral("SELECT * FROM TBLCT"));
                condicoesRepetidos(sel, cab);
                sel.open();
                // Each entry to be deleted is first taken out of the totals through `movimento`.
                // All are then deleted with the same condition, and r.excluidos keeps the count.
                for (sel.first(); !sel.eof(); sel.next())
                    gravacao.movimento.sai(QStringLiteral("TbLct"), LeLancamento(sel));
                del.addLine(QStringLiteral("DELETE FROM TBLCT"));
                condicoesRepetidos(del, cab);
                r.excluidos = del.exec();
            } catch (const db::Error& e) {
                GravaErroSQL(e.queryName(), p.janela, e.sqlText());
                return resultado(S::Falhou,
                                 QStringLiteral("Erro na exclusão dos lançamentos repetidos!\r\n") + e.message());
            }
            status(a, {});
        }

        // Status texts indexed like LeiautesIntercambio.
        static const char* secoes[] = {"Compatibilizando plano de contas fiscal...",
                                       "Compatibilizando plano de contas gerencial...",
                                       "Compatibilizando receitas e despesas...",
                                       "Compatibilizando históricos padrões...",
                                       "Compatibilizando centros de custo...",
                                       "Importando lançamentos contábeis..."};
        Visitante v;
        v.novaSecao = [&](int i) { status(a, QString::fromUtf8(secoes[i])); };
        v.cadastro = [&](const RegistroLido& reg) { gravacao.cadastro(reg); };
        v.lancamento = [&](Lancamento& l, qint64) { gravacao.lancamento(l); };
        // Back to the start for the second pass. The header, already checked, is read again only
        // to step past it.
        leitor.volta();
        leCabecalho(leitor);
        // Second pass, progress 50 to 100: registries and entries are written as they are read.
        percorre(leitor, cab, v, a, 50, 50);
        try {
            // Totals are applied before the last cancellation check, and the unit is committed
            // only after both.
            gravacao.movimento.aplica(p.pastaEmpresa);
            if (a.cancelado && a.cancelado())
                throw Cancelamento{};
            unidade.commit();
        } catch (const db::Error& e) {
            return resultado(S::Falhou, QStringLiteral("Não foi possível concluir a importação!\r\n") + e.message());
        }
        r.lancamentos = gravacao.lancamentos;
        r.cadastros = gravacao.cadastros;
        status(a, {});
        if (a.progresso)
            a.progresso(100);
        return r;
    } catch (const Recusa& recusa) {
        // The refusal's line goes back to the caller as well as into the message.
        return resultado(S::Recusado, mensagemRecusa(recusa), recusa.linha);
    } catch (const Cancelamento&) {
        return resultado(S::Cancelado, QStringLiteral("Importação cancelada: nada foi importado."));
    } catch (const FalhaGravacao& falha) {
        // The layout's write-error text above the exception's own message.
        return resultado(S::Falhou, falha.texto + CrLf + falha.falha);
    } catch (const db::Error& e) {
        return resultado(S::Falhou, QStringLiteral("Não foi possível concluir a importação!\r\n") + e.message());
    }
}

void EmpresaIntercambio::doContexto() {
    // Fills the request from the working company: its folder, the central folder, whether it uses
    // the secondary chart, and its cgc_emp text as CNPJ.
    const DadosEmpresa& empresa = EmpresaDeTrabalho();
    pastaEmpresa = DiretorioEmpresa;
    pastaCentral = DiretorioCentral;
    planoSecundario = empresa.configuracao.planoSecundario();
    cnpj = empresa.texto(QStringLiteral("cgc_emp"));
}
