/*
 * Works out, without touching any widget, which menu items and tool buttons the main window
 * enables and which texts and widths its status bar panels get. The fixed name lists are built
 * once as function-local statics. HabilitacaoDoMenu, MenusDesabilitados, DesabilitadosPorNivel and
 * ItensGovernadosPelasRegras all read those same lists. Answers are ordered name/state pairs or
 * plain values that the window applies. Configuration flags are read through ConfiguracaoEmpresa
 * at a PosCfg position.
 */
#include "core/RegrasPrincipal.h"

#include "core/ConfigEmpresa.h"

#include <QLatin1Char>

#include <cmath>

namespace {

// A new ConfiguracaoEmpresa is built from the text on every test. The enum is passed as its
// integer position.
bool marcado(const QString& cfg, PosCfg posicao) {
    return ConfiguracaoEmpresa(cfg).marcado(int(posicao));
}

// Keeps the literals' order, which is the order the window sets them in.
QStringList nomes(std::initializer_list<const char*> lista) {
    QStringList l;
    for (const char* n : lista)
        l << QString::fromLatin1(n);
    return l;
}

} // namespace

const QStringList& ItensDaEmpresa() {
    static const QStringList l = nomes(
        {"LanMen", "Relmen", "CadBan", "Saldos",    "CadLot",  "CadPla",  "CadCli",   "CadFor",   "CadRed",
         "CadHis", "CadCen", "CadDRE", "CadDELPA",  "CadDOAR", "CadDMPL", "CadDFC",   "CadDVCC",  "BacArq",
         "TitCon", "SerArq", "FisSer", "FisSerTot", "DarfSer", "FinSer",  "FolhaSer", "ComercSer"});
    return l;
}

const QStringList& BotoesDaEmpresa() {
    static const QStringList l =
        nomes({"bForLan", "bForLot", "bForPla", "bForCli", "bForFor", "bForHis", "bForCen", "bForBac",
               "bForRed", "bForDRE", "bForDELPA", "bForDFC", "bForDMPL", "bForDOAR", "bForDVCC", "bForBan"});
    return l;
}

const QStringList& BotoesLivres() {
    static const QStringList l = nomes({"bForEmp", "bForCalc", "bForPer", "bForOpr"});
    return l;
}

const QStringList& ItensDeTopo() {
    static const QStringList l =
        nomes({"LanMen", "Cadmen", "Relmen", "Saldos", "QuorvalindetoDigital1", "Arqmen"});
    return l;
}

Habilitacao HabilitacaoDoMenu(const SituacaoMenu& s) {
    Habilitacao h;
    h << qMakePair(QStringLiteral("Arqmen"), true) << qMakePair(QStringLiteral("Cadmen"), true);
    // Buttons are listed only while the tool bar is visible, so hidden buttons keep whatever state
    // they had.
    if (s.barraVisivel) {
        for (const QString& b : BotoesDaEmpresa())
            h << qMakePair(b, s.empresaAberta);
        for (const QString& b : BotoesLivres())
            h << qMakePair(b, true);
    }
    for (const QString& i : ItensDaEmpresa())
        h << qMakePair(i, s.empresaAberta);
    // Without a company the configuration is blanked, so a stale `cfg_emp` cannot enable CadPlaG
    // or the ledger and FCONT exports.
    const QString cfg = s.empresaAberta ? s.configuracao : QString();
    h << qMakePair(QStringLiteral("CadPlaG"), s.empresaAberta && marcado(cfg, PosCfg::PCG));
    h << qMakePair(QStringLiteral("QuorvalindetoDigital1"), s.contabilDigital);
    h << HabilitacaoSped(cfg, s.contabilDigital, s.efd);
    return h;
}

Habilitacao HabilitacaoSped(const QString& cfg, bool contabilDigital, bool efd) {
    return {
        qMakePair(QStringLiteral("Configuraes1"), contabilDigital),
        qMakePair(QStringLiteral("Exportao1"), contabilDigital && marcado(cfg, PosCfg::Drevantil)),
        qMakePair(QStringLiteral("FCONT2"), contabilDigital && marcado(cfg, PosCfg::FCont)),
        qMakePair(QStringLiteral("ConfiguraesSPEDPisCofins1"), efd),
        qMakePair(QStringLiteral("ExportaoSPEDPisCofins1"), efd),
    };
}

Habilitacao MenusDesabilitados() {
    Habilitacao h;
    for (const QString& i : ItensDeTopo())
        h << qMakePair(i, false);
    for (const QStringList* botoes : {&BotoesDaEmpresa(), &BotoesLivres()})
        for (const QString& b : *botoes)
            h << qMakePair(b, false);
    return h;
}

// A top-level item stays on only with Tag 1, and a button only with Tag 1, 2 or 3. For example, a
// button with Tag 0 goes into the list.
QStringList DesabilitadosPorNivel(const std::function<int(const QString&)>& tag) {
    QStringList l;
    for (const QString& i : ItensDeTopo())
        if (tag(i) != 1)
            l << i;
    for (const QStringList* botoes : {&BotoesDaEmpresa(), &BotoesLivres()}) {
        for (const QString& b : *botoes) {
            const int t = tag(b);
            if (t != 1 && t != 2 && t != 3)
                l << b;
        }
    }
    return l;
}

const QSet<QString>& ItensGovernadosPelasRegras() {
    static const QSet<QString> s = [] {
        // CadPlaG and NivArq are in none of the lists, so they are added by hand.
        QSet<QString> g{QStringLiteral("CadPlaG"), QStringLiteral("NivArq")};
        for (const QStringList* lista : {&ItensDaEmpresa(), &BotoesDaEmpresa(), &BotoesLivres()})
            for (const QString& n : *lista)
                g.insert(n);
        return g;
    }();
    return s;
}

bool EmpresaRecusadaPorNivel(int recusada, int empresaDeTrabalho) {
    // Code 0 means no refused company, so it never matches, not even a working company of 0.
    return recusada != 0 && recusada == empresaDeTrabalho;
}

bool PlanoGerencialHabilitado(bool usaPlanoGerencial, bool janelaRegistrada, bool empresaRecusada) {
    return usaPlanoGerencial && janelaRegistrada && !empresaRecusada;
}

bool MantemNiveis(int nivelOperador) {
    return nivelOperador == 0;
}

bool NiveisHabilitados(int nivelOperador, bool janelaRegistrada) {
    return MantemNiveis(nivelOperador) && janelaRegistrada;
}

QString TextoEmpresa(int codigo, const QString& nome) {
    if (codigo <= 0)
        return {};
    // The code is zero-padded to at least three digits: 7 and "Alfa" give "007 - Alfa", and 1234
    // gives "1234 - Alfa".
    return QStringLiteral("%1 - %2").arg(codigo, 3, 10, QLatin1Char('0')).arg(nome);
}

QString TextoPeriodo(const QString& mes, const QString& ano) {
    // A month and year of "03" and "24" give "03/24". A blank month "  " gives "24", and both
    // blank give an empty text.
    if (!mes.trimmed().isEmpty())
        return mes + QLatin1Char('/') + ano;
    if (!ano.trimmed().isEmpty())
        return ano;
    return {};
}

QString TextoLoteOuPeriodo(const QString& lote, const QString& mes, const QString& ano) {
    const QString numero = lote.trimmed();
    // The trimmed text is only used for the test; the batch is shown as given, after "L ".
    if (!numero.isEmpty() && numero != QLatin1StringView("0"))
        return QStringLiteral("L ") + lote;
    return TextoPeriodo(mes, ano);
}

QList<int> LargurasPaineis(int larguraTela) {
    // Uses integer division. For 1024 this gives 307, 512 and 153, leaving about 5% for the other
    // panels.
    return {larguraTela * 30 / 100, larguraTela * 50 / 100, larguraTela * 15 / 100};
}

int FatorEscala(int larguraTela) {
    // A width of 800 gives 100 and 1024 gives 128. lround rounds halves away from zero, so 1004
    // (125.5) gives 126.
    return int(std::lround(double(larguraTela) / 800.0 * 100.0));
}

QString TituloPrincipal(const QString& versao) {
    // An unknown version leaves out the "Versão" suffix.
    return versao.isEmpty() ? QStringLiteral("Quorvalindeto - Contabilidade")
                            : QStringLiteral("Quorvalindeto - Contabilidade - Versão ") + versao;
}
