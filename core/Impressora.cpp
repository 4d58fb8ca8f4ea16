/*
 * Fills the books library's text-printer object with the model, port, address, spool file, status
 * check and special-characters flag. ConfiguraImpressora first reads the station file
 * Impressoras.ini in the program folder; when its ESTACAO is "S" every value comes from there,
 * otherwise from the operator row given by the reader installed with
 * DefineLeitorImpressoraOperador. Either way the values are gathered in a Valores and written by
 * preenche through the object's setters. The model is resolved through ModelosImpressora, by list
 * position from the station file or by name from the operator row.
 */
#include "core/Impressora.h"

#include "core/Contexto.h"
#include "core/Inicio.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// The index in this array is the position the station file stores; codes differ from positions
// (position 3, "DeskJet 500", gives code 1).
const std::array<ModeloImpressora, 29> ModelosImpressora = {{
    {"Amelia 250", 22},
    {"Amelia PC", 23},
    {"Canon BJC 4000", 7},
    {"DeskJet 500", 1},
    {"DeskJet 500C", 19},
    {"DeskJet 560C", 17},
    {"DeskJet 590", 18},
    {"DeskJet 600", 2},
    {"DeskJet 692C", 15},
    {"DeskJet 680C", 16},
    {"Emilia PC", 21},
    {"Emilia PS", 5},
    {"Epson 9 pinos", 4},
    {"Epson 24 pinos", 8},
    {"Epson Stylus C2", 6},
    {"Fujtsu", 20},
    {"Genérico (Somente Texto)", 28},
    {"Lady II", 13},
    {"LaserJet 5L", 14},
    {"LaserJet 1100", 27},
    {"Lexmark 1106", 25},
    {"Lexmark Z11", 26},
    {"Lazer Jet 1200", 24},
    {"Padrão IBM", 0},
    {"Rima", 3},
    {"Olivetti", 12},
    {"Olivia", 11},
    {"Xerox 3006", 9},
    {"Xerox DC 220 230", 10},
}};

namespace {

// Copies `texto` as UTF-8 into a fixed field, cut so that no character is split.
void copiaTexto(char* destino, size_t capacidade, const char* texto) {
    if (!texto)
        texto = "";
    size_t n = std::strlen(texto);
    if (n > capacidade - 1) {
        n = capacidade - 1;
        // texto[n] is the first byte left out; while it is a UTF-8 continuation byte the cut moves
        // back, so a partial character is dropped. Capacity 4 with "abç…" (a, b, 0xC3, 0xA7) gives
        // n = 3, then 2, and "ab" is stored.
        while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(destino, texto, n);
    destino[n] = '\0';
}

LeitorImpressoraOperador& leitorInstalado() {
    // Created on first use and empty until a reader is installed; an empty reader makes
    // ConfiguraImpressora answer false.
    static LeitorImpressoraOperador leitor;
    return leitor;
}

QString ouLpt1(const QString& valor) {
    return valor.isEmpty() ? QStringLiteral("LPT1") : valor;
}

// The values the object receives, whichever store they came from.
struct Valores {
    QString porta, endereco;
    bool spool = false, estado = false, caracter = false;
    int16_t modelo = ModeloGenerico;
};

bool preenche(ImpressoraTexto& p, const Valores& v, const FontesImpressora& f) {
    QString arquivo;
    // The spool path is built and checked before any field is written, so a false answer leaves
    // the object as it was.
    if (v.spool) {
        arquivo = NomeArquivoSpool(f.pastaPrograma, f.nomePrograma, f.codigoOperador);
        // A cut path would send the printout to another file.
        if (arquivo.toUtf8().size() >= IMPRESSORA_TAM_ARQUIVO)
            return false;
    }
    DefinePortaImpressora(&p, v.porta.toUtf8().constData());
    DefineEnderecoImpressora(&p, v.endereco.toUtf8().constData());
    if (v.spool)
        copiaTexto(p.arquivoSpool, sizeof p.arquivoSpool, arquivo.toUtf8().constData());
    p.spool = v.spool;
    p.verificaEstado = v.estado;
    p.caracteresEspeciais = v.caracter;
    DefineModeloImpressora(&p, v.modelo);
    return true;
}

} // namespace

extern "C" void DefineModeloImpressora(ImpressoraTexto* impressora, int16_t modelo) {
    impressora->modelo = modelo;
}

extern "C" void DefinePortaImpressora(ImpressoraTexto* impressora, const char* porta) {
    copiaTexto(impressora->porta, sizeof impressora->porta, porta);
}

extern "C" void DefineEnderecoImpressora(ImpressoraTexto* impressora, const char* endereco) {
    copiaTexto(impressora->endereco, sizeof impressora->endereco, endereco);
}

int16_t CodigoModeloPorPosicao(int posicao) {
    // Position -1 or 29 both give ModeloGenerico (28).
    if (posicao < 0 || posicao >= int(ModelosImpressora.size()))
        return ModeloGenerico;
    return ModelosImpressora[size_t(posicao)].codigo;
}

int16_t CodigoModeloPorNome(const QString& nome) {
    for (const ModeloImpressora& m : ModelosImpressora)
        if (nome == QString::fromUtf8(m.nome))
            return m.codigo;
    // Reaches the same code as "Lazer Jet 1200" in the list.
    if (nome == QLatin1StringView("HP LASER JET 1200"))
        return 24;
    return ModeloGenerico;
}

QString NomeArquivoSpool(const QString& pastaPrograma, const QString& nomePrograma, int32_t codigoOperador) {
    const QString sub = QStringLiteral("Temp\\") + nomePrograma;
    paths::mkpath(sub, pastaPrograma);
    // The operator code is padded to at least three digits, not cut: 7 gives "QV007.tmp", 1234
    // gives "QV1234.tmp".
    return paths::resolve(sub, pastaPrograma) + QStringLiteral("/QV") +
           QStringLiteral("%1").arg(codigoOperador, 3, 10, QChar(u'0')) + QStringLiteral(".tmp");
}

void DefineLeitorImpressoraOperador(LeitorImpressoraOperador leitor) {
    leitorInstalado() = std::move(leitor);
}

bool ConfiguraImpressora(ImpressoraTexto& impressora, const FontesImpressora& fontes) {
    QString arquivoIni = paths::resolve(QStringLiteral("Impressoras.ini"), fontes.pastaPrograma);
    QString estacao = QStringLiteral("N");
    std::optional<IniFile> ini;
    // Without the station file, estacao stays "N" and CARACTER reads as not "S", so the operator
    // row is used.
    if (QFileInfo(arquivoIni).isFile()) {
        ini.emplace(arquivoIni);
        estacao = ini->readString(QStringLiteral("CONFIGURACOES"), QStringLiteral("ESTACAO"), QString());
    }

    Valores v;
    // The special-characters box is kept in the station file whichever store is in force.
    v.caracter = ini && ini->readString(QStringLiteral("CONFIGURACOES"), QStringLiteral("CARACTER"),
                                        QString()) == QLatin1StringView("S");
    // ESTACAO can only be "S" when the file was read, so ini is set in this branch.
    if (estacao == QLatin1StringView("S")) {
        const QString secao = QStringLiteral("CONFIGURACOES");
        v.porta = ouLpt1(ini->readString(secao, QStringLiteral("PORTA"), QString()));
        v.endereco = ouLpt1(ini->readString(secao, QStringLiteral("ENDERECO"), QString()));
        v.spool = ini->readString(secao, QStringLiteral("SPOOL"), QString()) == QLatin1StringView("S");
        v.estado = ini->readString(secao, QStringLiteral("ESTADO"), QString()) == QLatin1StringView("S");
        // A hand-edited position that is not a number counts as unknown.
        bool numero = false;
        int posicao =
            ini->readString(secao, QStringLiteral("IMPRESSORA"), QString()).trimmed().toInt(&numero);
        // " 3 " trims to 3 and gives code 1; "abc" fails toInt and gives 28, as does a position
        // past 28.
        v.modelo = numero ? CodigoModeloPorPosicao(posicao) : ModeloGenerico;
        return preenche(impressora, v, fontes);
    }

    std::optional<ImpressoraOperador> op = fontes.operador ? fontes.operador() : std::nullopt;
    // No reader, or a reader that found no row: false with the object untouched.
    if (!op)
        return false;
    // An empty port or address column becomes "LPT1".
    v.porta = ouLpt1(op->lpt);
    v.endereco = ouLpt1(op->adr);
    v.spool = op->spi == QLatin1StringView("S");
    v.estado = op->vei == QLatin1StringView("S");
    v.modelo = CodigoModeloPorNome(op->imp);
    return preenche(impressora, v, fontes);
}

extern "C" bool ConfiguraImpressora(ImpressoraTexto* impressora) {
    // A null object is refused before anything is read.
    if (!impressora)
        return false;
    FontesImpressora f;
    f.pastaPrograma = PastaPrograma();
    // completeBaseName drops only the last extension, so the spool subfolder is named after the
    // executable.
    f.nomePrograma = QFileInfo(CaminhoPrograma()).completeBaseName();
    f.codigoOperador = CodigoOperador;
    f.operador = leitorInstalado();
    return ConfiguraImpressora(*impressora, f);
}
