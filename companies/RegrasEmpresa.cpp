/*
 * Translates the company card's choices to and from the stored configuration strings, and maps
 * list items to stored codes for the company type, the IPI period and the decimal places. It also
 * works out which options are enabled by the regime, checks the card before a save, finds the head
 * office, central company or accountant from a typed code or name, and decides what each key and
 * field entry does. The functions share no state: each one works only on the choices, strings and
 * tables it is given. RecusaDaGravacaoEmpresa runs RecusaDaFichaEmpresa first, so one call covers
 * every check made before a save.
 */
#include "companies/RegrasEmpresa.h"

#include "core/Cadastro.h"
#include "core/ConfigEmpresa.h"
#include "core/Validadores.h"
#include "platform/db/Table.h"

#include <QStringList>

namespace {

// Indexed by the type item 0..4, so item 3 stores '0' rather than a letter.
const char* const LetrasTipo = "GPM0R";

} // namespace

// "5" gives "05" and "123" gives "12", because the padding never truncates and left(2) does. An
// empty or blank text gives two spaces.
QString DoisDigitosCfg(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QStringLiteral("  ");
    return t.rightJustified(2, u'0').left(2);
}

// The checked positions are written first, and the fixed and derived positions afterwards. Because
// of this order, the cost-price options cleared below override whatever the card had checked for
// them.
QString CfgDaFichaEmpresa(const EscolhasCfgEmpresa& e) {
    ConfiguracaoEmpresa cfg;
    for (auto it = e.marcadas.cbegin(); it != e.marcadas.cend(); ++it)
        cfg.defineMarcado(it.key(), it.value());
    // The cost-price options count only while the cost method allows them.
    if (e.editando && e.metodoCusto == 0)
        for (int posicao : {31, 58, 60, 72})
            cfg.defineMarcado(posicao, false);
    cfg.defineMarcado(PosCfg::ISSQN, e.issqn);
    cfg.defineMarcado(PosCfg::IPI, e.ipi);
    cfg.defineCaractere(PosCfg::Fixo7, u'S');
    cfg.defineCaractere(PosCfg::Fixo10, u'N');
    // DARF items 0..2 store their digit. Any other item stores '9', which EscolhasDaCfgEmpresa
    // reads back as -1.
    cfg.defineCaractere(PosCfg::TipoDarf,
                        e.tipoDarf >= 0 && e.tipoDarf <= 2 ? QChar(u'0' + e.tipoDarf) : QChar(u'9'));
    const auto umCaractere = [](const QString& t, QChar vazio) { return t.isEmpty() ? vazio : t.at(0); };
    cfg.defineCaractere(PosCfg::SLP, umCaractere(e.slp, u' '));
    // An empty SLB stores 'B', while an empty SLP or SLN stores a blank.
    cfg.defineCaractere(PosCfg::SLB, umCaractere(e.slb, u'B'));
    cfg.defineCaractere(PosCfg::SLN, umCaractere(e.sln, u' '));
    cfg.defineTrecho(int(PosCfg::NCP), DoisDigitosCfg(e.ncp));
    cfg.defineTrecho(int(PosCfg::NCR), DoisDigitosCfg(e.ncr));
    // No choice (a stored letter the card does not know): the default regime.
    cfg.defineCaractere(PosCfg::TipoLucro,
                        e.tipoLucro >= 0 && e.tipoLucro < 4 ? QStringLiteral("PRAN").at(e.tipoLucro) : QChar(u'P'));
    cfg.defineCaractere(PosCfg::Plano, e.planoSecundario ? u'1' : u'0');
    // Item 0 stores "10", item 1 stores "20" and anything else stores two spaces. When reading
    // back, "10" gives 0, any other non-blank text gives 1, and blanks give -1.
    cfg.defineTrecho(int(PosCfg::RespPlaRef), e.respPlaRef == 0   ? QStringLiteral("10")
                                              : e.respPlaRef == 1 ? QStringLiteral("20")
                                                                  : QStringLiteral("  "));
    // Regime item n stores the digit n+1, so item 0 stores '1'. A negative item stores a blank.
    cfg.defineCaractere(PosCfg::CodRegTrib, e.regime >= 0 ? QChar(u'1' + e.regime) : QChar(u' '));
    return cfg.codifica();
}

// Only the positions listed in `posicoes` are read into `marcadas`. The other choices are decoded
// from their own fixed positions.
EscolhasCfgEmpresa EscolhasDaCfgEmpresa(const QString& armazenada, const QList<int>& posicoes) {
    const ConfiguracaoEmpresa cfg(armazenada);
    EscolhasCfgEmpresa e;
    for (int posicao : posicoes)
        e.marcadas[posicao] = cfg.marcado(posicao);
    e.issqn = cfg.marcado(PosCfg::ISSQN);
    e.ipi = cfg.marcado(PosCfg::IPI);
    const QChar darf = cfg.caractere(PosCfg::TipoDarf);
    e.tipoDarf = darf >= u'0' && darf <= u'2' ? darf.digitValue() : -1;
    // A blank character becomes an empty text, so the card shows no situation.
    const auto situacao = [&](PosCfg p) { return cfg.caractere(p).isSpace() ? QString() : QString(cfg.caractere(p)); };
    e.slp = situacao(PosCfg::SLP);
    e.slb = situacao(PosCfg::SLB);
    e.sln = situacao(PosCfg::SLN);
    e.ncp = cfg.trecho(int(PosCfg::NCP), 2).trimmed();
    e.ncr = cfg.trecho(int(PosCfg::NCR), 2).trimmed();
    // A letter outside "PRAN", a blank included, gives -1.
    e.tipoLucro = int(QStringLiteral("PRAN").indexOf(cfg.caractere(PosCfg::TipoLucro)));
    e.planoSecundario = cfg.caractere(PosCfg::Plano) == u'1';
    const QChar regime = cfg.caractere(PosCfg::CodRegTrib);
    e.regime = regime >= u'1' && regime <= u'3' ? regime.digitValue() - 1 : -1;
    const QString ref = cfg.trecho(int(PosCfg::RespPlaRef), 2);
    e.respPlaRef = ref.trimmed().isEmpty() ? -1 : ref == QStringLiteral("10") ? 0 : 1;
    return e;
}

QString LfcDaFichaEmpresa(const EscolhasLfcEmpresa& e) {
    // Starts from five 'N' characters, so any position this function does not set stays unchecked.
    ConfiguracaoLivros lfc(QStringLiteral("NNNNN"));
    for (auto it = e.marcadas.cbegin(); it != e.marcadas.cend(); ++it)
        lfc.defineMarcado(it.key(), it.value());
    lfc.defineMarcado(PosLfc::TotalMes, e.totalMes);
    lfc.defineCaractere(int(PosLfc::UtilEpp), ConfiguracaoLivros::posicaoLivrosEpp(e.livrosEpp, e.livrosGeral));
    // Only item 1 stores '1'. Every other item, -1 included, stores '0'.
    lfc.defineCaractere(int(PosLfc::OrdemPesquisa), e.ordemPesquisa == 1 ? u'1' : u'0');
    lfc.defineTipoEscrituracao(e.tipoEscrituracao);
    return lfc.codifica();
}

EscolhasLfcEmpresa EscolhasDaLfcEmpresa(const QString& armazenada, const QList<int>& posicoes,
                                        const QStringList& tipos) {
    const ConfiguracaoLivros lfc(armazenada);
    EscolhasLfcEmpresa e;
    for (int posicao : posicoes)
        e.marcadas[posicao] = lfc.marcado(posicao);
    const QChar ordem = lfc.caractere(int(PosLfc::OrdemPesquisa));
    e.ordemPesquisa = ordem == u'0' || ordem == u'1' ? ordem.digitValue() : -1;
    // An empty type or "0" leaves the choice unset. Otherwise the list item whose text before the
    // first '-' matches is chosen, and if several match, the last one wins.
    const QString tipo = lfc.tipoEscrituracao().trimmed();
    if (!tipo.isEmpty() && tipo != QStringLiteral("0"))
        for (const QString& item : tipos)
            if (item.section(u'-', 0, 0).trimmed() == tipo)
                e.tipoEscrituracao = item;
    return e;
}

QString TipoEmpresaArmazenado(int item, bool simplesNacional) {
    // Out-of-range items are clamped, so -1 behaves as 0 and 7 behaves as 4. Under Simples
    // Nacional only item 3 stores "0", and every other item stores "G". Example: item 2 stores "M"
    // without Simples and "G" with it.
    item = qBound(0, item, 4);
    if (simplesNacional)
        return item == 3 ? QStringLiteral("0") : QStringLiteral("G");
    return QString(QChar::fromLatin1(LetrasTipo[item]));
}

int ItemTipoEmpresa(const QString& tip) {
    // The 'x' holds index 3 so that no stored letter other than 'x' maps to it. A stored '0', an
    // empty text or any unknown letter falls back to item 3.
    const int tipo = QStringLiteral("GPMxR").indexOf(tip.left(1));
    return tip.isEmpty() || tipo < 0 ? 3 : tipo;
}

QString PeriodoIpiArmazenado(int item) {
    // Items 1..3 store "D", "Q" and "M". Item 0 and any other item store an empty text.
    return item >= 1 && item <= 3 ? QString(QStringLiteral(" DQM").at(item)) : QString();
}

int ItemPeriodoIpi(const QString& per) {
    // A blank, an empty text or an unknown letter gives item 0, because the -1 from indexOf is
    // raised to 0.
    return qMax(0, int(QStringLiteral(" DQM").indexOf(per.left(1))));
}

int CasasQuantidadeArmazenadas(int item) {
    // Item n stores n+1, so 1 stores 2 and 3 stores 4. Item 0 or a negative item stores 0.
    return item <= 0 ? 0 : item + 1;
}

int ItemCasasQuantidade(int cdq) {
    // Stored 0 gives item 0 and stored 2..4 give 1..3. Stored 1, or anything above 4, gives -1.
    return cdq == 0 ? 0 : cdq >= 2 && cdq <= 4 ? cdq - 1 : -1;
}

int CasasValorArmazenadas(int item) {
    // Item n stores n+2, and a negative item is treated as 0. Example: item 3 stores 5.
    return qMax(0, item) + 2;
}

int ItemCasasValor(std::optional<int> cdv) {
    // A missing value reads as 2 places, which is item 0. Values 2..10 give items 0..8, and
    // anything else gives -1.
    const int casas = cdv.value_or(2);
    return casas >= 2 && casas <= 10 ? casas - 2 : -1;
}

// Only types 1 and 2 can enable the books, and IPI takes precedence over the type. With IPI, the
// general book is disabled with the value true and EPP is switched off. Without IPI, type 1
// enables the general book (keeping its value) and type 2 enables EPP. Any other type switches the
// general book off and leaves EPP as the caller set it.
void AjustaLivrosFiscaisEmpresa(int tipo, bool ipi, OpcaoDependente& geral, OpcaoDependente& epp) {
    if (tipo != 1 && tipo != 2) {
        geral = {false, false};
    } else if (ipi) {
        geral = {false, true};
        epp = {false, false};
    } else if (tipo == 1) {
        geral.ativa = true;
        epp = {false, false};
    } else {
        geral = {false, false};
        epp.ativa = true;
    }
}

// Each dependency is either enabled with no imposed value, or disabled and forced off.
DependenciasEmpresa RegrasDependenciaEmpresa(const EstadoRegimeEmpresa& e) {
    DependenciasEmpresa d;
    d.aliquotaIssqn = e.issqn;
    // The ICMS rate applies to every type except 3.
    d.aliquotaIcms = e.tipo != 3;
    d.simplesNacional = e.simplesNacional;
    const auto depende = [](bool ativa) { return ativa ? OpcaoDependente{true, {}} : OpcaoDependente{false, false}; };
    d.baixaComp = d.estoqueNegativo = depende(e.estoque);
    d.opcoesCusto = e.metodoCusto != 0;
    d.dataPagVermelho = depende(e.vencimentos);
    // EPP is first enabled only for types 2 and 4, under Simples Gaúcho and without IPI. The
    // adjustment below runs last and may override it, so it must stay after this line.
    d.livrosEpp = depende((e.tipo == 2 || e.tipo == 4) && e.simplesGaucho && !e.ipi);
    // The services grid only for non-contributors of ICMS who pay ISSQN.
    d.gradeServico = depende(e.tipo == 3 && e.issqn);
    AjustaLivrosFiscaisEmpresa(e.tipo, e.ipi, d.livrosGeral, d.livrosEpp);
    return d;
}

// Lists the positions that conflict with the checked `posicao`. The pairs are not all symmetric:
// 72 lists 58, but 58 lists only 60.
QList<int> OpcoesExcluidasPor(int posicao) {
    switch (posicao) {
    case 60: // the IPI added to the cost price
    case 72: // the freight added to the cost price
        return {58};
    case 58: // the IPI taken off the cost price
        return {60};
    case 13: // a sequential order number
        return {71, 92};
    case 71: // a sequential bill number without a document
        return {13, 92};
    case 92: // a sequential bill number without an order or invoice number
        return {13, 71};
    default:
        return {};
    }
}

// Only cost method 2 needs stock control. Every other method is accepted even without stock.
bool MetodoCustoPermitido(bool estoque, int metodoCusto) {
    return estoque || metodoCusto != 2;
}

QString MensagemMetodoCusto() {
    return QStringLiteral("O método para atualização de preço de custo escolhido não pode ser utilizado "
                          "quando o controle de estoque estiver desabilitado!");
}

QString RecusaCodigoEmpresa(db::Table& empresas, int codigo) {
    // A zero or negative code is rejected before the table is read.
    if (codigo <= 0)
        return QStringLiteral("Código inválido!");
    if (CodigoCadastrado(empresas, QStringLiteral("cod_emp"), codigo))
        return QStringLiteral("Código já cadastrado!");
    return {};
}

QString RecusaDocumentoEmpresa(const QString& documento, bool cnpj) {
    // The document is trimmed first, and its validity decides which message is returned.
    const QString d = documento.trimmed();
    if (cnpj)
        return TChecaCGC().ValidaCGC(d) ? QString() : QStringLiteral("C.N.P.J. inválido!");
    return TChecaCPF().ValidaCPF(d) ? QString() : QStringLiteral("C.P.F. inválido!");
}

// First the typed text is tried as it is. If that fails, the part before the first '-' is looked
// up, and the activity found is kept only if its full displayed text equals what was typed. This
// lets a field that already shows an activity pass unchanged.
const Atividade* AtividadeDigitada(const QList<Atividade>& atividades, const QString& digitado) {
    if (const Atividade* a = ProcuraAtividade(atividades, digitado))
        return a;
    // The activity already shown, as "code-DESCRIPTION", stays.
    const Atividade* mostrada = ProcuraAtividade(atividades, digitado.section(u'-', 0, 0));
    return mostrada && TextoAtividade(*mostrada) == digitado ? mostrada : nullptr;
}

// Checks run in card order (name, then the two dates, then the code on an insertion only). The
// first failure is returned with its field, and an empty result means the card is accepted.
RecusaEmpresa RecusaDaFichaEmpresa(db::Table& empresas, const FichaEmpresa& f) {
    if (f.nome.trimmed().isEmpty())
        return {CampoEmpresa::Nome, QStringLiteral("Nome da empresa é obrigatório!")};
    if (f.dataJunta.ilegivelDigitada())
        return {CampoEmpresa::DataJunta, QStringLiteral("Data inválida!")};
    if (f.inicioAtividade.ilegivelDigitada())
        return {CampoEmpresa::InicioAtividade, QStringLiteral("Data inválida!")};
    if (f.inclusao)
        if (const QString recusa = RecusaCodigoEmpresa(empresas, f.codigo); !recusa.isEmpty())
            return {CampoEmpresa::Codigo, recusa};
    return {};
}

RecusaEmpresa RecusaDaGravacaoEmpresa(db::Table& empresas, const FichaEmpresa& f) {
    if (RecusaEmpresa r = RecusaDaFichaEmpresa(empresas, f); !r.aceita())
        return r;
    // These entries hold references to the card's strings, so they are valid only for the duration
    // of this call.
    const struct {
        const QString& texto;
        CampoEmpresa campo;
        bool cnpj;
    } documentos[] = {{f.cnpj, CampoEmpresa::Cnpj, true},
                      {f.cpf, CampoEmpresa::Cpf, false},
                      {f.cpfRepresentante, CampoEmpresa::CpfRepresentante, false}};
    // Empty documents are skipped. The filled ones are checked in the order CNPJ, CPF, then the
    // representative's CPF.
    for (const auto& d : documentos)
        if (!d.texto.isEmpty())
            if (const QString recusa = RecusaDocumentoEmpresa(d.texto, d.cnpj); !recusa.isEmpty())
                return {d.campo, recusa};
    if (f.situacaoBaixa.trimmed().isEmpty())
        return {CampoEmpresa::SituacaoBaixa, QStringLiteral("Situação de baixa é um campo obrigatório!")};
    if (!MetodoCustoPermitido(f.estoque, f.metodoCusto))
        return {CampoEmpresa::MetodoCusto, MensagemMetodoCusto(), true};
    if (!f.cnpjResponsavel.isEmpty())
        if (const QString recusa = RecusaDocumentoEmpresa(f.cnpjResponsavel, true); !recusa.isEmpty())
            return {CampoEmpresa::CnpjResponsavel, recusa};
    return {};
}

QString RecusaNivelEmpresa(db::Table& niveis, int nivel) {
    // Looked up without moving the table: the levels' registry may show it.
    if (nivel != 0 && niveis.lookup(QStringLiteral("cod_niv"), {nivel}, QStringLiteral("cod_niv")).isNull())
        return QStringLiteral("Nivel não encontrado!");
    return {};
}

// Opens its own TbEmp cursor on `banco`, so the caller's cursors are not moved. Text that parses
// as a whole number is looked up by code, and any other text by the beginning of the name,
// ignoring case. An empty text returns no company and no message.
EmpresaIndicada ProcuraEmpresaIndicada(const QString& banco, const QString& digitado, int propria, bool matriz) {
    EmpresaIndicada r;
    const QString texto = digitado.trimmed();
    if (texto.isEmpty())
        return r;
    db::Table outra;
    outra.setDatabaseName(banco);
    outra.setTableName(QStringLiteral("TbEmp"));
    outra.open();
    bool achou = false;
    bool ehNumero = false;
    const int codigo = texto.toInt(&ehNumero);
    if (ehNumero) {
        achou = outra.locate(QStringLiteral("cod_emp"), {codigo});
    } else {
        outra.setIndexFieldNames(QStringLiteral("nom_emp"));
        achou = outra.locate(QStringLiteral("nom_emp"), {texto}, db::LocatePartialKey | db::LocateCaseInsensitive);
    }
    // Returns a copy of the result carrying the message, with no code or name filled in.
    const auto recusa = [&](const QString& mensagem) {
        r.recusa = mensagem;
        return r;
    };
    if (!achou)
        return recusa(QStringLiteral("Empresa não encontrada!"));
    const int achada = int(outra.field(QStringLiteral("cod_emp")).asInteger());
    if (achada == propria)
        return recusa(matriz ? QStringLiteral("Não é possível informar a própria empresa como sua matriz!")
                             : QStringLiteral("Não é possível informar a própria empresa como sua centralizadora!"));
    // For a head office, a company that is itself a branch (mat_emp of 1 or more) is rejected. For
    // a central company, one that already centralizes elsewhere (cen_emp of 1 or more) is
    // rejected.
    if (matriz && outra.field(QStringLiteral("mat_emp")).asInteger() >= 1)
        return recusa(QStringLiteral("A empresa informada é filial de outra empresa e\r\n"
                                     "portanto não pode ser indicada como matriz!"));
    if (!matriz && outra.field(QStringLiteral("cen_emp")).asInteger() >= 1)
        return recusa(QStringLiteral("A empresa informada já está centralizando seus cadastros\r\n"
                                     "em outra empresa e portanto não pode ser indicada como Central!"));
    r.codigo = achada;
    r.nome = outra.field(QStringLiteral("nom_emp")).asString();
    return r;
}

// Moves the given cursor. A number is matched by code, and other text by the whole name ignoring
// case, not by its beginning. An empty text returns false without a lookup.
bool LocalizaContabilista(db::Table& ctd, const QString& digitado) {
    const QString texto = digitado.trimmed();
    if (texto.isEmpty())
        return false;
    bool ehNumero = false;
    const int codigo = texto.toInt(&ehNumero);
    return ehNumero ? ctd.locate(QStringLiteral("cod_ctd"), {codigo})
                    : ctd.locate(QStringLiteral("nom_ctd"), {texto}, db::LocateCaseInsensitive);
}

PassoTeclaEmpresa PassoDaTeclaEmpresa(CampoEmpresa campo, TeclaFicha tecla, const EstadoTeclaEmpresa& e) {
    using Destino = PassoTeclaEmpresa::Destino;
    if (tecla == TeclaFicha::PageDown) {
        // The IRRF rate and the Simples percentages give Page Down no action.
        const bool semAcao = campo == CampoEmpresa::AliquotaIrrf || campo == CampoEmpresa::PercentualSimples ||
                             campo == CampoEmpresa::PercentualFaturamento;
        return {semAcao ? Destino::Fica : Destino::Grava};
    }
    if (tecla != TeclaFicha::Enter)
        return {Destino::Passa};
    // Enter moves to the next page when the field is the last one on its page, and to the next
    // field otherwise.
    const Destino avanca = e.ultimoDaPagina ? Destino::ProximaPagina : Destino::ProximoCampo;
    const auto verifica = [&](VerificacaoCampo v) { return PassoTeclaEmpresa{avanca, v}; };
    switch (campo) {
    case CampoEmpresa::Codigo:
        return verifica(VerificacaoCampo::Codigo);
    case CampoEmpresa::Cnpj:
    case CampoEmpresa::CnpjResponsavel:
    case CampoEmpresa::Cpf:
    case CampoEmpresa::CpfRepresentante: {
        // An empty document skips the check and sets the third member.
        if (e.vazio)
            return {avanca, VerificacaoCampo::Nenhuma, true};
        const bool cnpj = campo == CampoEmpresa::Cnpj || campo == CampoEmpresa::CnpjResponsavel;
        return verifica(cnpj ? VerificacaoCampo::Cnpj : VerificacaoCampo::Cpf);
    }
    case CampoEmpresa::Matriz:
        return verifica(VerificacaoCampo::Matriz);
    case CampoEmpresa::Central:
        return verifica(VerificacaoCampo::Central);
    case CampoEmpresa::Nivel:
        return verifica(VerificacaoCampo::Nivel);
    case CampoEmpresa::Contabilista:
        return verifica(VerificacaoCampo::Contabilista);
    case CampoEmpresa::Atividade:
        return verifica(VerificacaoCampo::Atividade);
    case CampoEmpresa::Observacoes:
        // The first Enter in the notes breaks a line. Once a line has been broken, Enter goes to
        // the next page.
        return {e.obsQuebrou ? Destino::ProximaPagina : Destino::QuebraLinha};
    case CampoEmpresa::Cep:
        return {avanca, VerificacaoCampo::Nenhuma, e.vazio};
    case CampoEmpresa::DataJunta:
        return {e.dataJuntaIlegivel ? Destino::Fica : avanca};
    case CampoEmpresa::InicioAtividade:
        return {Destino::Grava, VerificacaoCampo::Nenhuma, e.vazio};
    case CampoEmpresa::AcumulaDarf:
        // When the start-of-activity field is not active, Enter saves. Otherwise the key falls
        // through to the common step at the end.
        if (!e.inicioAtividadeAtivo)
            return {Destino::Grava};
        break;
    case CampoEmpresa::NaturezaQuatroDigitos:
    case CampoEmpresa::HistoricoVariavel:
        return {Destino::ProximaPagina};
    case CampoEmpresa::OrdemPesquisa:
        if (e.listaAberta)
            return {Destino::Passa};
        return {Destino::ProximaPagina, VerificacaoCampo::Nenhuma, false, true};
    default:
        break;
    }
    // Any other field advances, unless its drop-down list is open, in which case the key is passed
    // on.
    return {e.listaAberta ? Destino::Passa : avanca};
}

std::optional<ContribuicoesEmpresa> ContribuicoesAoSairDoTipo(int tipo, bool alteracao) {
    // Only leaving type 3 during an insertion proposes {0, 1}. An alteration, or any other type,
    // proposes nothing.
    if (alteracao || tipo != 3)
        return std::nullopt;
    return ContribuicoesEmpresa{0, 1};
}

int ProximaPaginaVisivel(const QList<bool>& visiveis, int atual) {
    const int n = int(visiveis.size());
    // Walks forward from the page after `atual`, wrapping at the end. Example: with visibility
    // {true, false, true}, page 0 gives 2 and page 2 gives 0. When no other page is visible,
    // `atual` itself is returned.
    int i = atual;
    do
        i = (i + 1) % n;
    while (!visiveis[i] && i != atual);
    return i;
}

EntradaCampoEmpresa AoEntrarNoCampoEmpresa(CampoEmpresa campo, bool vazio, bool inclusao, int codigo,
                                           const QDate& hoje) {
    using Mascara = EntradaCampoEmpresa::Mascara;
    switch (campo) {
    case CampoEmpresa::Cnpj:
    case CampoEmpresa::CnpjResponsavel:
        // An input mask is applied only to an empty field, so a value already filled in is not
        // reformatted.
        return {vazio ? Mascara::Cnpj : Mascara::Nenhuma, std::nullopt};
    case CampoEmpresa::Cpf:
    case CampoEmpresa::CpfRepresentante:
        return {vazio ? Mascara::Cpf : Mascara::Nenhuma, std::nullopt};
    case CampoEmpresa::Cep:
        return {vazio ? Mascara::Cep : Mascara::Nenhuma, std::nullopt};
    case CampoEmpresa::DataJunta:
        if (!vazio)
            return {};
        // Only an insertion proposes today's date in an empty board-registration date field.
        if (inclusao)
            return {Mascara::Data, hoje.toString(QStringLiteral("dd/MM/yyyy"))};
        return {Mascara::Data, std::nullopt};
    case CampoEmpresa::InicioAtividade:
        return {vazio ? Mascara::Data : Mascara::Nenhuma, std::nullopt};
    case CampoEmpresa::Matriz:
    case CampoEmpresa::Central:
    case CampoEmpresa::Contabilista:
        // The stored code is shown as text, and code 0 shows an empty field.
        return {Mascara::Nenhuma, codigo ? QString::number(codigo) : QString()};
    default:
        return {};
    }
}

CadeiaEditavel CadeiaEditavelEmpresa(bool alteracao, int centralGuardada, bool eMatriz) {
    // An insertion returns the defaults. An alteration returns, in order, whether no central
    // company is stored, whether the company is not a head office, and whether it is one.
    if (!alteracao)
        return {};
    return {centralGuardada == 0, !eMatriz, eMatriz};
}

bool ReconstroiModuloEmpresa(bool empresaDeTrabalho, const RegimeEmpresa& carregado, const RegimeEmpresa& gravado) {
    // The module is rebuilt only for the working company, and only when the saved regime differs
    // from the loaded one.
    return empresaDeTrabalho && !(carregado == gravado);
}
