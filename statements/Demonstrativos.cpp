/*
 * Builds the table of the six statement kinds once, on the first call to Modelos, and answers
 * every lookup from it. A single builder derives the window, module, component and column names
 * from each kind's abbreviation, and the per-kind flags are then set by index. Modelo turns an
 * out-of-range kind number into DRE. ArquivosDoModelo adds the "2" suffix to the table names when
 * the company's configuration selects the second set.
 */
#include "statements/Demonstrativos.h"

#include "core/CodigosConta.h"

namespace {

// Most names are derived from the abbreviation: "DELPA" gives classe "TForDELPA", modulo
// "CAD_DELPA", componenteLinhas "TbDELPAM" and sufixoLinhas "DELPAM". The link lock and link
// component are passed in because their spelling differs from the derived forms ("TbDred" beside
// "TbDRED"). The line lock is always the line table's name.
TipoModelo modelo(int tipo, const char* sigla, const char* titulo, const char* arvore, const char* linhas,
                  const char* vinculos, const char* travaVinculos, const char* componenteVinculos,
                  const char* seletor) {
    TipoModelo m;
    m.tipo = tipo;
    m.sigla = QString::fromUtf8(sigla);
    m.titulo = QString::fromUtf8(titulo);
    m.classe = QStringLiteral("TFor") + m.sigla;
    m.legenda = QStringLiteral("Cadastro do ") + m.sigla;
    m.nomeJanela = QStringLiteral("For") + m.sigla;
    m.modulo = QStringLiteral("CAD_") + m.sigla;
    m.arvore = QString::fromUtf8(arvore);
    m.tabelaLinhas = QString::fromUtf8(linhas);
    m.tabelaVinculos = QString::fromUtf8(vinculos);
    m.travaLinhas = m.tabelaLinhas;
    m.travaVinculos = QString::fromUtf8(travaVinculos);
    m.componenteLinhas = QStringLiteral("Tb") + m.sigla + u'M';
    m.componenteVinculos = QString::fromUtf8(componenteVinculos);
    m.sufixoLinhas = m.sigla + u'M';
    m.sufixoVinculos = m.sigla + u'D';
    m.tituloSeletor = QString::fromUtf8(seletor);
    return m;
}

QList<TipoModelo> criaModelos() {
    QList<TipoModelo> m;
    m << modelo(DRE, "DRE", "Demonstração do Resultado do Exercício", "TreeView_DRE", "TbDREM", "TbDRED",
                "TbDred", "TbDRED", "Seleciona D.R.E.");
    m << modelo(DELPA, "DELPA", "Demonstração do Lucro ou Prejuizo Acumulado", "TreeView_Delpa", "TbDelpaM",
                "TbDelpaD", "TbDelpaD", "TBDELPAD", "Seleciona DELPA");
    m << modelo(DOAR, "DOAR", "Demonstração de Origem e Aplicação de Recursos", "TreeView_Doar", "TbDoarM",
                "TbDoarD", "TbDoarD", "TbDOARD", "Seleciona DOAR");
    m << modelo(DMPL, "DMPL", "Demonstração das Mutações do Patrimônio Líquido", "TreeView_Dmpl", "TbDmplM",
                "TbDmplD", "TbDmplD", "TbDMPLD", "Seleciona DMPL");
    m << modelo(DVCC, "DVCC", "Demonstração da Variação do Capital Circulante", "TreeView_Dvcc", "TbDvccM",
                "TbDvccD", "TbDvccD", "TbDVCCD", "Seleciona DVCC");
    m << modelo(DFC, "DFC", "Demonstração de Fluxo de Caixa", "TreeView_DFC", "TbDFCM", "TbDFCD", "TbDFCD",
                "TbDFCD", "Seleciona D.R.E.");
    // Indexing by kind number works only because the kinds are appended in enum order, so each
    // list index equals its tipo. Reordering the appends above would put these flags on the wrong
    // kinds.
    for (int t : {DELPA, DOAR, DMPL}) {
        m[t].saldoAnterior = true;
        m[t].poda = RegraPoda::ForaDoGrupo;
    }
    m[DVCC].poda = RegraPoda::ForaDoGrupo;
    m[DOAR].marcaTitulo = true;
    m[DMPL].fichaAntesDoAcesso = true;
    m[DFC].larguraDescricao = 80;
    m[DFC].listagem = false;
    return m;
}

} // namespace

QString TipoModelo::campoLinha(const char* prefixo) const {
    // The prefix is read as Latin-1. For DELPA, campoLinha("COD") gives "COD_DELPAM".
    return QString::fromLatin1(prefixo) + u'_' + sufixoLinhas;
}

QString TipoModelo::campoVinculo(const char* prefixo) const {
    return QString::fromLatin1(prefixo) + u'_' + sufixoVinculos;
}

const QList<TipoModelo>& Modelos() {
    // A function-local static, so it is built on the first call and shared by every later call.
    static const QList<TipoModelo> modelos = criaModelos();
    return modelos;
}

const TipoModelo& Modelo(int tipo) {
    // Any number outside 0 to 5, such as 7 or -1, returns the DRE entry instead of failing at().
    return Modelos().at(tipo >= DRE && tipo <= DFC ? tipo : DRE);
}

bool UsaSegundoConjunto(const QString& configuracaoEmpresa) {
    // Only the exact text "1" at position 73 selects the second set.
    return PosicaoConfiguracao(configuracaoEmpresa, 73) == QLatin1String("1");
}

ArquivosModelo ArquivosDoModelo(const TipoModelo& modelo, const QString& configuracaoEmpresa) {
    const QString sufixo = UsaSegundoConjunto(configuracaoEmpresa) ? QStringLiteral("2") : QString();
    // For DELPA with the second set this gives "TbDelpaM2", "TbDelpaD2" and "TbPla2". Otherwise it
    // gives the plain names with "TbPla".
    return {modelo.tabelaLinhas + sufixo, modelo.tabelaVinculos + sufixo, QStringLiteral("TbPla") + sufixo};
}

QString TextoOrigem(int origem) {
    switch (origem) {
    case OrigemPlano:
        return QStringLiteral("Plano de Contas");
    case OrigemDemonstrativo:
        return QStringLiteral("Demonstrativo");
    default:
        return QStringLiteral("Nenhum");
    }
}
