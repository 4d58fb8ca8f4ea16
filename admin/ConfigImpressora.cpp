/*
 * Reads and writes the print settings of a station and of an operator, checks the operator's
 * values against the table's column widths, and lists the ports the machine offers. A station
 * keeps its settings as keys in section CONFIGURACOES of an INI file, with "S"/"N" flags and
 * printer models stored by position in `ModelosImpressora`. An operator keeps them in the table's
 * `*_opr` fields, with models stored by name, so `posicaoDoModelo` and `nomeDoModelo` convert
 * between the two. `PortasDaMaquina` builds the lists that `LeOperador` falls back on and that
 * `PortaDaLista` checks typed values against.
 */
#include "admin/ConfigImpressora.h"

#include "core/Impressora.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString Secao = QStringLiteral("CONFIGURACOES");

// The readers take only an exact "S" as true, so an empty or unknown value reads as false.
QString sn(bool v) {
    return v ? QStringLiteral("S") : QStringLiteral("N");
}

// The match is exact and case-sensitive; an empty or unknown name gives -1.
int posicaoDoModelo(const QString& nome) {
    for (int i = 0; i < int(ModelosImpressora.size()); ++i)
        if (nome == QString::fromUtf8(ModelosImpressora[i].nome))
            return i;
    return -1;
}

QString nomeDoModelo(int posicao) {
    // An unknown position, including -1, writes an empty model name.
    if (posicao < 0 || posicao >= int(ModelosImpressora.size()))
        return {};
    return QString::fromUtf8(ModelosImpressora[posicao].nome);
}

// The machine's print queues, as CUPS lists them; none without CUPS.
QStringList filasCups() {
    const QString lpstat = QStringLiteral("/usr/bin/lpstat");
    // Without lpstat at this path, no process is started and the list is empty.
    if (!QFileInfo::exists(lpstat))
        return {};
    QProcess p;
    p.start(lpstat, {QStringLiteral("-e")});
    // After 3 seconds the process is killed and waited for, so it is never left running, and the
    // answer is an empty list.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    QStringList filas;
    // `lpstat -e` prints one destination per line; lines are trimmed and blank ones dropped.
    for (const QString& linha : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!linha.trimmed().isEmpty())
            filas << linha.trimmed();
    return filas;
}

// "LPT1:" and " LPT1 " both become "LPT1" for comparison.
QString semDoisPontos(QString t) {
    t = t.trimmed();
    if (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t;
}

} // namespace

const QStringList& ChavesImpressoras() {
    static const QStringList chaves = {
        QStringLiteral("ESTACAO"),        QStringLiteral("IMPRESSORA"),   QStringLiteral("PORTA"),
        QStringLiteral("ENDERECO"),       QStringLiteral("ESTADO"),       QStringLiteral("SPOOL"),
        QStringLiteral("BOLETIM"),        QStringLiteral("DARF_NORMAL"),  QStringLiteral("DARF_SIMPLES"),
        QStringLiteral("IMPRESSORA_CON"), QStringLiteral("PORTA_CON"),    QStringLiteral("CARACTER")};
    return chaves;
}

bool CriaArquivoImpressoras(const QString& arquivo) {
    // An existing file is left untouched and counts as success.
    if (QFileInfo::exists(arquivo))
        return true;
    QFile f(arquivo);
    // The answer is whether the empty file could be created; the keys are then written with empty
    // values in one call.
    const bool criado = f.open(QIODevice::WriteOnly);
    f.close();
    QList<QPair<QString, QString>> vazias;
    for (const QString& chave : ChavesImpressoras())
        vazias.append({chave, QString()});
    IniFile(arquivo).writeStrings(Secao, vazias);
    return criado;
}

ConfiguracaoImpressao LeEstacao(const QString& arquivo) {
    const IniFile ini(arquivo);
    ConfiguracaoImpressao c;
    const auto marcado = [&](const char* chave) {
        return ini.readString(Secao, QLatin1String(chave)) == QLatin1String("S");
    };
    c.estacao = marcado("ESTACAO");
    bool numero = false;
    const int modelo = ini.readString(Secao, QStringLiteral("IMPRESSORA")).trimmed().toInt(&numero);
    // A missing, non-numeric or out-of-range value gives -1; "3" gives 3 only while at least four
    // models exist.
    c.modelo = numero && modelo >= 0 && modelo < int(ModelosImpressora.size()) ? modelo : -1;
    c.porta = ini.readString(Secao, QStringLiteral("PORTA"));
    c.endereco = ini.readString(Secao, QStringLiteral("ENDERECO"));
    c.spool = marcado("SPOOL");
    c.estado = marcado("ESTADO");
    c.boletim = marcado("BOLETIM");
    c.caracter = marcado("CARACTER");
    const int con = ini.readString(Secao, QStringLiteral("IMPRESSORA_CON")).trimmed().toInt(&numero);
    // Unlike `modelo`, an empty or non-numeric value gives 0 here, and only an out-of-range number
    // gives -1.
    c.modeloCon = !numero ? 0 : (con >= 0 && con < int(ModelosImpressora.size()) ? con : -1);
    c.portaCon = ini.readString(Secao, QStringLiteral("PORTA_CON"));
    return c;
}

bool GravaEstacao(const QString& arquivo, const ConfiguracaoImpressao& c) {
    // One read and one write of the file, whatever the number of keys.
    return IniFile(arquivo).writeStrings(Secao, {{QStringLiteral("IMPRESSORA"), QString::number(c.modelo)},
                                                 {QStringLiteral("PORTA"), c.porta},
                                                 {QStringLiteral("ENDERECO"), c.endereco},
                                                 {QStringLiteral("ESTACAO"), QStringLiteral("S")},
                                                 {QStringLiteral("SPOOL"), sn(c.spool)},
                                                 {QStringLiteral("ESTADO"), sn(c.estado)},
                                                 {QStringLiteral("CARACTER"), sn(c.caracter)},
                                                 {QStringLiteral("IMPRESSORA_CON"), QString::number(c.modeloCon)},
                                                 {QStringLiteral("PORTA_CON"), c.portaCon}});
}

ConfiguracaoImpressao LeOperador(db::Table& t, const QString& arquivo, const QStringList& portas,
                                 const QStringList& cheques) {
    ConfiguracaoImpressao c;
    c.estacao = false;
    // The table has no field for it, so the station file's CARACTER flag is kept.
    c.caracter = LeEstacao(arquivo).caracter;
    const auto texto = [&](const char* campo) { return t.field(QLatin1String(campo)).asString(); };
    c.porta = texto("lpt_opr");
    // An empty port falls back to the first port of the machine, and an empty cheque port to the
    // first cheque port; with empty lists it stays empty.
    if (c.porta.isEmpty() && !portas.isEmpty())
        c.porta = portas.first();
    c.endereco = texto("adr_opr");
    c.portaCheque = texto("pic_opr");
    if (c.portaCheque.isEmpty() && !cheques.isEmpty())
        c.portaCheque = cheques.first();
    c.modelo = posicaoDoModelo(texto("imp_opr"));
    c.spool = texto("spi_opr") == QLatin1String("S");
    c.estado = texto("vei_opr") == QLatin1String("S");
    c.modeloCon = posicaoDoModelo(texto("ico_opr"));
    c.portaCon = texto("pco_opr");
    c.boletim = texto("bol_opr") == QLatin1String("S");
    return c;
}

std::optional<ValorQueNaoCabe> NaoCabeNoOperador(const db::Table& t, const ConfiguracaoImpressao& c) {
    const struct {
        const char* coluna;
        const QString& valor;
        ValorQueNaoCabe::Campo campo;
        const char* nome;
    } valores[] = {{"lpt_opr", c.porta, ValorQueNaoCabe::Porta, "A porta"},
                   {"adr_opr", c.endereco, ValorQueNaoCabe::Endereco, "O endereço"},
                   {"pic_opr", c.portaCheque, ValorQueNaoCabe::PortaCheque, "A porta de cheques"}};
    for (const auto& v : valores) {
        int largura = 0;
        // Columns are found by name ignoring case; a missing column or a width of 0 leaves the
        // value unchecked.
        for (const db::FieldInfo& f : t.fieldInfos())
            if (f.name.compare(QLatin1String(v.coluna), Qt::CaseInsensitive) == 0)
                largura = f.size;
        // Example: a 25-character port against a 20-character column returns the message, naming
        // "A porta", 25 and 20.
        if (largura <= 0 || v.valor.size() <= largura)
            continue;
        return ValorQueNaoCabe{
            v.campo,
            QStringLiteral("%1 \"%2\" tem %3 caracteres e a configuração do operador guarda até %4: nada foi "
                           "gravado. Marque \"Utilizar configurações de impressora por estação\" para guardar o "
                           "valor inteiro no arquivo Impressoras.ini desta estação.")
                .arg(QString::fromUtf8(v.nome), v.valor)
                .arg(v.valor.size())
                .arg(largura)};
    }
    return std::nullopt;
}

void PreencheOperador(db::Table& t, const ConfiguracaoImpressao& c) {
    t.field(QStringLiteral("imp_opr")).setString(nomeDoModelo(c.modelo));
    t.field(QStringLiteral("lpt_opr")).setString(c.porta);
    t.field(QStringLiteral("adr_opr")).setString(c.endereco);
    t.field(QStringLiteral("pic_opr")).setString(c.portaCheque);
    t.field(QStringLiteral("spi_opr")).setString(sn(c.spool));
    t.field(QStringLiteral("vei_opr")).setString(sn(c.estado));
    t.field(QStringLiteral("bol_opr")).setString(sn(c.boletim));
    t.field(QStringLiteral("ico_opr")).setString(nomeDoModelo(c.modeloCon));
    t.field(QStringLiteral("pco_opr")).setString(c.portaCon);
}

// Only ESTACAO and CARACTER are written, so the other station keys stay as they are.
bool GravaEstacaoDoOperador(const QString& arquivo, bool caracter) {
    return IniFile(arquivo).writeStrings(
        Secao, {{QStringLiteral("ESTACAO"), QStringLiteral("N")}, {QStringLiteral("CARACTER"), sn(caracter)}});
}

PortasMaquina PortasDaMaquina(const FontesPortas& fontes) {
    const auto existe = [&](const QString& d) {
        // The `fontes` callbacks, when given, replace the device check and the CUPS queue list.
        return fontes.existe ? fontes.existe(d) : porta::dispositivoPresente(d);
    };
    // A port is offered when the device the printout turns it into is there.
    const auto presente = [&](const QString& nome) { return existe(DestinoDaPorta(nome, existe).dispositivo); };
    PortasMaquina p;
    // LPT1 to LPT8 come first, then every CUPS queue, which also fills `enderecos`. The cheque
    // list holds all those ports and then COM1 to COM4.
    for (int n = 1; n <= 8; ++n)
        if (presente(QStringLiteral("LPT%1").arg(n)))
            p.portas << QStringLiteral("LPT%1").arg(n);
    p.enderecos = fontes.filas ? fontes.filas() : filasCups();
    p.portas << p.enderecos;
    p.cheques = p.portas;
    for (int n = 1; n <= 4; ++n)
        if (presente(QStringLiteral("COM%1").arg(n)))
            p.cheques << QStringLiteral("COM%1").arg(n);
    return p;
}

std::optional<QString> PortaDaLista(const QString& texto, const QStringList& lista) {
    const QString t = semDoisPontos(texto);
    // An empty text, or a lone ":", is accepted as no port.
    if (t.isEmpty())
        return QString();
    // A device by its full path when it is there, as the printout takes it;
    // a file in a folder that exists.
    const QString caminho = texto.trimmed();
    // A path keeps its text as typed; a device path must be present, and any other path needs an
    // existing folder.
    if (caminho.startsWith(u'/')) {
        const DestinoImpressora d = DestinoDaPorta(caminho);
        const bool aceito = d.tipo == DestinoImpressora::Tipo::Dispositivo
                                ? porta::dispositivoPresente(d.dispositivo)
                                : QFileInfo(QFileInfo(caminho).absolutePath()).isDir();
        return aceito ? std::optional(caminho) : std::nullopt;
    }
    // Matching ignores case and a trailing ":", and the answer keeps the list's spelling: "lpt1"
    // against "LPT1:" gives "LPT1:".
    for (const QString& item : lista)
        if (semDoisPontos(item).compare(t, Qt::CaseInsensitive) == 0)
            return item;
    return std::nullopt;
}
