#pragma once

#include <QString>

// The company's positional configuration strings kept in its TbEmp row:
// `cfg_emp` (95 characters, one per setting) and `lfc_emp` (the fiscal books,
// 20 or 21 characters). The company window is the only writer; every other
// reader asks for a position through the accessors below, never by slicing
// the column itself.
//
// Reading rules, shared by every reader:
// - a check-box position is set when it holds "S"; any other character, a
//   position missing from an older, shorter string or a null column reads as
//   not set;
// - positions 17 (check digits shown) and 55 (totals upkeep) are tested the
//   other way round by their readers: on unless the position holds "N", so a
//   missing position reads as on there.
// A decoded string is kept 95 characters long, missing positions as blanks,
// and encodes back to exactly 95 characters.

// Positions of `cfg_emp` (1 first), named after the company card's controls.
enum class PosCfg : int {
    CodCli = 1, // client codes generated
    FormFat = 2,
    AliqCompra = 3,
    EditValUniCompra = 4,
    ISSQN = 5, // "S" contributor, "N" not
    IPI = 6,   // "S" contributor, "N" not
    Fixo7 = 7, // always "S"
    AgruparItens = 8,
    BaixaComp = 9,
    Fixo10 = 10, // always "N"
    AcumulaDarf = 11,
    TipoDarf = 12, // "0", "1", "2", "9"
    GerarPedido = 13,
    VerSaldo = 14,
    Estoque = 15,
    GACR = 16,      // reduced code proposed
    DVCR = 17,      // reduced codes carry a check digit
    CRCE = 18,      // reduced codes for synthetic accounts
    HD = 19,        // separate debit and credit histories
    HT = 20,        // accumulated totals in the entry window
    SLP = 21,       // situation of provision entries (one character)
    SLB = 22,       // situation of write-off entries
    NCP = 23,       // 23-24: days to notify payables
    NCR = 25,       // 25-26: days to notify receivables
    PCG = 27,       // managerial chart used
    SLN = 28,       // situation of normal entries
    TipoLucro = 29, // "P", "R", "A", "N"
    GerarHistVariavel = 30,
    CalcPrecoCustoICMS = 31,
    CalcPesos = 32,
    Equivalencia = 33,
    ConfData = 34,
    ConfNat = 35,
    CodFor = 36, // supplier created from the client
    EstoqueNegativo = 37,
    Web = 38,
    ImpGru = 39,
    SerSub = 40,
    SalAnt = 41,
    Sol2Vias = 42,
    TransPag = 43,
    Compra = 44,
    Cfop = 45,
    CC = 46, // cost centres in entries
    LB = 47,
    KiTo = 48,
    GradeServico = 49,
    ConFre = 50,
    ContaUnica = 51, // single closing account
    RetVenc = 52,
    SolicPagRec = 53,
    ConfNF = 54,
    Recalcula = 55, // totals upkeep after entry changes
    EditValUniVenda = 56,
    AliqVenda = 57,
    CalcPrecoCustoIPI = 58,
    DesTot = 59,
    SomIPI = 60,
    FinNF = 61,
    DedCont = 62,
    InuRel = 63,
    ImpValPed = 64,
    ImpPonto = 65,
    SugCod = 66,
    AltEnc = 67, // closing entries may be altered
    NFE = 68,    // 255-character histories
    SimplesGaucho = 69,
    Maiusculo = 70,
    GerarDuplicata = 71,
    SomFrete = 72,
    Plano = 73, // "0" main chart, "1" second chart
    CalcDed = 74,
    Marca = 75,
    RespPlaRef = 76, // 76-77: "10", "20" or two blanks
    Drevantil = 78,  // digital bookkeeping
    RecalculaParcelas = 79,
    Relatorio = 80,
    CodProd = 81,
    RepetirHisVar = 82, // history not repeated on counter-entries
    CodRegTrib = 83,    // "1", "2", "3" or blank
    HabilitaServico = 84,
    LinhasItem = 85,
    DataVencPag = 86, // due and payment dates in entries
    DataPagVermelho = 87,
    PrestServ = 88,
    TomServ = 89,
    OutrasInfProd = 90,
    FCont = 91,
    GerarDuplicata2 = 92,
    FCI = 93,
    DataPedido = 94,
    UnidProdAlt = 95,
};

class ConfiguracaoEmpresa {
public:
    static constexpr int Tamanho = 95;

    // Decodes a stored `cfg_emp` (null, short or long): cut or padded with
    // blanks to 95 characters.
    explicit ConfiguracaoEmpresa(const QString& armazenada = {});
    // The string a new company's card holds before the operator changes it:
    // the listed values, and for the settings the card keeps from the last
    // company shown, the card's initial state (only positions 55, 71 and 92
    // checked, the main chart, no tax regime chosen).
    static ConfiguracaoEmpresa novaEmpresa();

    // The text to store: always 95 characters.
    QString codifica() const { return m_texto; }

    // --- Generic access ------------------------------------------------------
    QChar caractere(int posicao) const; // blank outside 1..95
    QString trecho(int posicao, int tamanho) const;
    bool marcado(int posicao) const { return caractere(posicao) == u'S'; }
    bool naoDesligado(int posicao) const { return caractere(posicao) != u'N'; }
    void defineCaractere(int posicao, QChar c);
    void defineTrecho(int posicao, const QString& texto); // cut or blank-padded to its length
    void defineMarcado(int posicao, bool marcado) { defineCaractere(posicao, marcado ? u'S' : u'N'); }

    QChar caractere(PosCfg p) const { return caractere(int(p)); }
    bool marcado(PosCfg p) const { return marcado(int(p)); }
    bool naoDesligado(PosCfg p) const { return naoDesligado(int(p)); }
    void defineCaractere(PosCfg p, QChar c) { defineCaractere(int(p), c); }
    void defineMarcado(PosCfg p, bool m) { defineMarcado(int(p), m); }

    // --- The settings this program reads ---------------------------------------
    bool geraCodigoCliente() const { return marcado(PosCfg::CodCli); }
    bool contribuinteIPI() const { return marcado(PosCfg::IPI); }
    bool geraReduzido() const { return marcado(PosCfg::GACR); }
    // Check digits typed and offered by the pickers ("S")...
    bool usaDigitoVerificador() const { return marcado(PosCfg::DVCR); }
    // ...and shown with reduced codes (anything but "N").
    bool mostraDigitoVerificador() const { return naoDesligado(PosCfg::DVCR); }
    bool reduzidoEmSinteticas() const { return marcado(PosCfg::CRCE); }
    bool historicosDiferenciados() const { return marcado(PosCfg::HD); }
    bool exibeTotaisAcumulados() const { return marcado(PosCfg::HT); }
    QChar situacaoProvisao() const { return caractere(PosCfg::SLP); }
    QChar situacaoBaixa() const { return caractere(PosCfg::SLB); }
    bool usaPlanoGerencial() const { return marcado(PosCfg::PCG); }
    QChar tipoLucro() const { return caractere(PosCfg::TipoLucro); }
    bool cadastraFornecedorDoCliente() const { return marcado(PosCfg::CodFor); }
    bool usaCentroCusto() const { return marcado(PosCfg::CC); }
    bool contaUnicaEncerramento() const { return marcado(PosCfg::ContaUnica); }
    // Totals upkeep after each entry change: on unless the position is "N".
    bool recalculaTotais() const { return naoDesligado(PosCfg::Recalcula); }
    bool alteraEncerramentos() const { return marcado(PosCfg::AltEnc); }
    bool historicoLongo() const { return marcado(PosCfg::NFE); }
    // Second chart of accounts and second set of statement tables.
    bool planoSecundario() const { return caractere(PosCfg::Plano) == u'1'; }
    QString responsavelPlanoReferencial() const { return trecho(int(PosCfg::RespPlaRef), 2); }
    bool escrituracaoDigital() const { return marcado(PosCfg::Drevantil); }
    bool naoRepeteHistorico() const { return marcado(PosCfg::RepetirHisVar); }
    bool exibeVencimentoPagamento() const { return marcado(PosCfg::DataVencPag); }
    bool pagamentoEmVermelho() const { return marcado(PosCfg::DataPagVermelho); }
    bool credenciadaFCont() const { return marcado(PosCfg::FCont); }

private:
    QString m_texto;
};

// Positions of `lfc_emp` (1 first).
enum class PosLfc : int {
    Fixo = 1, // 1-5: always "NNNNN"
    RegInventario = 6,
    Gia4 = 7,
    CriticaLan = 8,
    OrdemPesquisa = 9, // "0" or "1"
    DomingoeFeriado = 10,
    TotalGrade = 11,
    TotalMes = 12, // 13 repeats it
    UtilGeral = 14,
    SugEntrada = 15,
    ImpDarf = 16,
    SimGau = 17,
    UtilEpp = 18,
    SimNac = 19,
    TipoEscrituracao = 20, // one or two digits, the end of the string
};

class ConfiguracaoLivros {
public:
    static constexpr int TamanhoFixo = 19; // the positions before the bookkeeping type

    explicit ConfiguracaoLivros(const QString& armazenada = {});
    static ConfiguracaoLivros novaEmpresa();

    // 20 or 21 characters: the 19 settings, then the bookkeeping type ("0" when none).
    QString codifica() const;

    QChar caractere(int posicao) const; // 1..19; blank outside
    bool marcado(int posicao) const { return caractere(posicao) == u'S'; }
    void defineCaractere(int posicao, QChar c);
    void defineMarcado(int posicao, bool marcado) { defineCaractere(posicao, marcado ? u'S' : u'N'); }
    bool marcado(PosLfc p) const { return marcado(int(p)); }
    void defineMarcado(PosLfc p, bool m); // TotalMes writes 12 and 13

    // Code of the bookkeeping type, "" when the stored string had none.
    QString tipoEscrituracao() const { return m_tipo; }
    // The item's code (digits before its first "-"); blank stores "0".
    void defineTipoEscrituracao(const QString& codigo);

    // Position 18 as stored: "S" only with the EPP books on and the general books off.
    static QChar posicaoLivrosEpp(bool livrosEpp, bool livrosGeral) {
        return livrosEpp && !livrosGeral ? u'S' : u'N';
    }

    bool usaLivrosEpp() const { return marcado(PosLfc::UtilEpp); }
    bool simplesNacional() const { return marcado(PosLfc::SimNac); }

private:
    QString m_fixo; // 19 characters
    QString m_tipo;
};
