/*
 * Holds the client card's rules as plain functions over values the window reads from its controls,
 * so they can be used without the window. Field checks return a message, empty when accepted, and
 * the key functions return a PassoTecla that the window carries out. Enter runs TeclaNoCartao,
 * then the field's rule, then DepoisDoEnter on the state read after the rule. Continuation steps
 * are handed to PaginaDaContinuacao. Coded fields resolve through a fixed table of registries, or
 * through the items table for grids. CopiaCobranca is the only stateful piece, and its state lasts
 * from one inicia to the next.
 */
#include "parties/RegrasCliente.h"

#include "core/Acesso.h"
#include "core/Contexto.h"
#include "core/Procura.h"
#include "core/Rotinas.h"
#include "core/Validadores.h"
#include "libs/vispo/Vispo.h"
#include "parties/Clientes.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/os/Paths.h"

QString MarcaCliente(bool marcado) {
    return marcado ? QStringLiteral("S") : QStringLiteral("N");
}

// Each column is written only in its own case, so a column left out of `campos` is not touched by
// the save. On an alteration without supplier creation, for_cli stays absent. With supplier
// creation, it holds the chosen supplier.
bool AplicaCodigosCliente(const CodigosCartaoCliente& c, QVariantMap& campos) {
    if (c.inclusao)
        campos[QStringLiteral("ven_cli")] = c.vendedor;
    if (c.inclusao || c.criaFornecedor)
        campos[QStringLiteral("for_cli")] = c.criaFornecedor ? c.fornecedor : 0;
    // Fpg_cli and Uni_cli are written only when the paying source column is in use. An untouched
    // alteration keeps fontePagCarregada, for example 7, even if nothing is shown. Otherwise an
    // empty field stores 0 and a filled one stores fontePagCodigo.
    if (c.fontePagadora) {
        if (!c.inclusao && !c.fontePagEditada)
            campos[QStringLiteral("Fpg_cli")] = c.fontePagCarregada;
        else
            campos[QStringLiteral("Fpg_cli")] = c.fontePagVazia ? 0 : c.fontePagCodigo;
        campos[QStringLiteral("Uni_cli")] = MarcaCliente(c.unimed);
    }
    // True only on an insertion where the company creates suppliers and the box was checked.
    return c.inclusao && c.criaFornecedor && c.fornecedorMarcado;
}

QString RecusaCodigoCliente(int codigo) {
    // Checked before the existence lookup, so 0 or a negative code never reaches the database.
    if (codigo <= 0)
        return QStringLiteral("Código inválido!");
    if (CodigoClienteExiste(codigo))
        return QStringLiteral("Código de cliente já existe!");
    return {};
}

QString RecusaCodigoInternoCliente(const QString& codigoInterno, bool alteracao, int codigoAtual) {
    if (alteracao && !CodigoClienteExiste(codigoAtual))
        return QStringLiteral("Cliente não encontrado !");
    // On an insertion 0 is passed as the client to skip. On an alteration the client's own row is
    // skipped, so keeping its own internal code is not a duplicate.
    if (CodigoInternoClienteExiste(codigoInterno, alteracao ? codigoAtual : 0))
        return QStringLiteral("Código Interno de cliente já existe!");
    return {};
}

SaidaDocumento VerificaCnpjCliente(const QString& cnpj, int exceto) {
    SaidaDocumento s;
    // The duplicate search runs only after the check digits pass, so recusa and aviso are never
    // both set.
    if (!TChecaCGC().ValidaCGC(cnpj))
        s.recusa = QStringLiteral("C.N.P.J. inválido!");
    else if (ProcuraCNPJCliente(cnpj, exceto))
        s.aviso = QStringLiteral("CNPJ já cadastrado!");
    return s;
}

SaidaDocumento VerificaCpfCliente(const QString& cpf, int exceto) {
    SaidaDocumento s;
    // The digits are regrouped as nine, a dash and two before the check, so "123.456.789-09" is
    // checked as "123456789-09". The search still receives the text as typed.
    if (!TChecaCPF().ValidaCPF(SomenteDigitos(cpf).insert(9, QLatin1Char('-'))))
        s.recusa = QStringLiteral("C.P.F. inválido!");
    else if (ProcuraCPFCliente(cpf, exceto))
        s.aviso = QStringLiteral("C.P.F. já cadastrado!");
    return s;
}

QString FantasiaPadrao(const QString& nome) {
    // The first word, cut to 20 characters: "Maria Silva" gives "Maria".
    return nome.section(QLatin1Char(' '), 0, 0).left(20);
}

QString AvisoInscricaoCliente(const QString& inscricao, int exceto) {
    return ProcuraInscricaoCliente(inscricao, exceto) ? QStringLiteral("Inscrição estadual já cadastrada!") : QString();
}

QString LegendaDataCliente(const QString& cnpj) {
    return cnpj.trimmed().isEmpty() ? QStringLiteral("Nascimento") : QStringLiteral("Constituição");
}

bool CobrancaCopiaEndereco(bool inclusao, const QString& endereco) {
    return inclusao && !endereco.trimmed().isEmpty();
}

void CopiaCobranca::inicia(const QStringList& valores) {
    // Calling this starts a new card, and every edited flag is cleared. Calls must follow the
    // order inicia, then leu for each field, then recebe, then copiou after each copy.
    postos_ = valores;
    editados_ = QList<bool>(valores.size(), false);
}

void CopiaCobranca::leu(int campo, const QString& valor) {
    // An edited flag is only ever set here, and only inicia clears it. Returning to the original
    // text does not give the field back to the copy. Out-of-range fields are ignored.
    if (campo >= 0 && campo < postos_.size() && valor != postos_[campo])
        editados_[campo] = true;
}

bool CopiaCobranca::recebe(int campo) const {
    // An index outside the fields from inicia never receives the copy.
    return campo >= 0 && campo < editados_.size() && !editados_[campo];
}

void CopiaCobranca::copiou(int campo, const QString& valor) {
    // The copied value becomes the reference, so a later leu of that same value does not count as
    // an edit.
    if (campo >= 0 && campo < postos_.size())
        postos_[campo] = valor;
}

bool CaixaFornecedorEditavel(QChar modo, bool criaFornecedor) {
    // 'i' is the insertion mode and 'a' the alteration mode, as compared here and in
    // FornecedorEditavel.
    return modo == u'i' && criaFornecedor;
}

bool FornecedorEditavel(QChar modo, bool criaFornecedor, bool caixaMarcada) {
    return criaFornecedor && (modo == u'a' || (modo == u'i' && !caixaMarcada));
}

bool PaginaClientePermitida(db::Table* tbNiv, int nivel, const QString& modulo) {
    // Level 0 passes before the table is looked at, so it sees the page even with no rights table.
    if (nivel < 1)
        return true;
    if (!tbNiv || !tbNiv->isOpen())
        return false;
    try {
        return NivelPermite(*tbNiv, nivel, modulo, Pesquisa);
    } catch (...) {
        return false;
    }
}

void AplicaModalidades(const DadosGrade& regimes, QVariantMap& campos) {
    // Each column takes the current modality of the category whose label follows it in the regimes
    // grid.
    const std::pair<const char*, const char*> colunas[] = {
        {"mmu_cli", "0 - MUNICIPIO"}, {"mes_cli", "1 - ESTADO"}, {"mrf_cli", "2 - UNIAO"}, {"mip_cli", "3 - IPI"}};
    for (const auto& [coluna, categoria] : colunas)
        campos[QString::fromLatin1(coluna)] = ModalidadeAtual(regimes, QString::fromLatin1(categoria));
}

PassoTecla TeclaNoCartao(CampoTecla campo, TeclaCartao tecla, const EstadoTeclas& e) {
    // Page Down saves from any field, editing or not.
    if (tecla == TeclaCartao::PaginaAbaixo)
        return {AcaoTecla::Grava};
    // With the internal code disabled, Up in the name falls through and returns Segue, as do Up
    // and Enter while not editing.
    if (tecla == TeclaCartao::Acima && e.editando) {
        if (campo == CampoTecla::Codigo || campo == CampoTecla::PrimeiroLivre)
            return {AcaoTecla::Fica};
        if (campo == CampoTecla::Nome && e.codigoInternoHabilitado)
            return {AcaoTecla::Foca, CampoTecla::CodigoInterno};
    }
    if (tecla != TeclaCartao::Enter || !e.editando)
        return {};
    if (campo == CampoTecla::Retencao)
        return {AcaoTecla::Fica};
    return {AcaoTecla::RegraDoCampo};
}

PassoTecla DepoisDoEnter(CampoTecla campo, const EstadoTeclas& e) {
    // Fields off the card page have their own follow-ups. Every other field there returns Segue.
    if (!e.naFicha) {
        switch (campo) {
        case CampoTecla::Cei: return {AcaoTecla::AbreRegimes};
        // Continuation step n starts at page n-1 of PaginaContinuacao, so step 2 starts at
        // Complemento and passes over the billing address.
        case CampoTecla::PaisCobranca: return {AcaoTecla::Continua, CampoTecla::Outro, 2};
        case CampoTecla::ContaOrcamentaria: return {AcaoTecla::PerguntaConclusao};
        default: return {};
        }
    }
    switch (campo) {
    case CampoTecla::Codigo: return {AcaoTecla::Foca, CampoTecla::CodigoInterno};
    case CampoTecla::CodigoInterno: return {AcaoTecla::Foca, CampoTecla::Nome};
    case CampoTecla::CaixaFornecedor:
        // When the supplier field is disabled, the supplier is cleared and the continuation begins
        // at step 1. Otherwise Segue moves on to the supplier field.
        if (!e.fornecedorHabilitado)
            return {AcaoTecla::SemFornecedor, CampoTecla::Outro, 1};
        return {};
    case CampoTecla::Fornecedor:
    case CampoTecla::Vendedor: return {AcaoTecla::Continua, CampoTecla::Outro, 2};
    case CampoTecla::ProdRural:
    case CampoTecla::Visa:
        // The first enabled supplier control takes the focus. With neither enabled, the card
        // continues from step 1.
        if (e.caixaFornecedorHabilitada)
            return {AcaoTecla::Foca, CampoTecla::CaixaFornecedor};
        if (e.fornecedorHabilitado)
            return {AcaoTecla::Foca, CampoTecla::Fornecedor};
        return {AcaoTecla::Continua, CampoTecla::Outro, 1};
    default: return {};
    }
}

PassoTecla TeclaNaObservacao(TeclaCartao tecla, bool& quebrou) {
    // The first Enter returns Segue, so the memo inserts its line break and quebrou is set. A
    // second Enter in a row clears quebrou and continues from step 3, Contabil.
    if (tecla == TeclaCartao::Enter) {
        if (quebrou) {
            quebrou = false;
            return {AcaoTecla::Continua, CampoTecla::Outro, 3};
        }
        quebrou = true;
        return {};
    }
    // Page Down saves and leaves quebrou as it was. Any other key resets it.
    if (tecla == TeclaCartao::PaginaAbaixo)
        return {AcaoTecla::Grava};
    quebrou = false;
    return {};
}

std::optional<PaginaContinuacao> PaginaDaContinuacao(int passo,
                                                     const std::function<bool(PaginaContinuacao)>& visivel) {
    // With ControleOrcamentario last, this is 9 pages.
    constexpr int Paginas = int(PaginaContinuacao::ControleOrcamentario) + 1;
    // Step values below 1 start at the first page. Steps above 9 find nothing and the card is
    // saved. Example: step 3 with Contabil hidden and ProdutosServicos visible returns
    // ProdutosServicos.
    for (int i = qMax(1, passo) - 1; i < Paginas; ++i)
        if (visivel(PaginaContinuacao(i)))
            return PaginaContinuacao(i);
    return std::nullopt;
}

namespace {

// Aggregate order matters, since registroCodigo fills these members by position. The two trailing
// flags default to false.
struct RegistroCodigo {
    QString pasta, tabela, campoCodigo, campoNome, titulo;
    bool codigoInteiro = false; // the code column holds numbers
    bool nomeComeca = false;    // a name is found by its beginning
};

// An empty titulo leaves the picker with an empty title. Only Contabilista looks up names by their
// beginning.
RegistroCodigo registroCodigo(RegistroCliente r) {
    const QString sistema = PastaSistema(), central = DiretorioCentral;
    switch (r) {
    case RegistroCliente::Juros:
        return {sistema, QStringLiteral("TbJur"), QStringLiteral("cod_jur"), QStringLiteral("nom_jur"), {}, true};
    case RegistroCliente::Fornecedor:
        return {central, QStringLiteral("TbFor"), QStringLiteral("cod_for"), QStringLiteral("nom_for"), {}, true};
    case RegistroCliente::FontePagadora:
        return {central, QStringLiteral("TbFpg"), QStringLiteral("Cod_Fpg"), QStringLiteral("Nom_Fpg"),
                QStringLiteral("Seleciona Fonte Pagadora"), true};
    case RegistroCliente::Cae:
        return {sistema, QStringLiteral("TbCae"), QStringLiteral("cod_cae"), QStringLiteral("nom_cae"),
                QStringLiteral("Seleciona C.A.E.")};
    case RegistroCliente::Cnae:
        return {sistema, QStringLiteral("TbCnae"), QStringLiteral("cod_cna"), QStringLiteral("nom_cna"),
                QStringLiteral("Seleciona C.N.A.E.")};
    case RegistroCliente::Ramo:
        return {sistema, QStringLiteral("TbRamAtiv"), QStringLiteral("cod_ram"), QStringLiteral("nom_ram"),
                QStringLiteral("Seleciona Ramo de Atividade")};
    case RegistroCliente::Contabilista:
        return {sistema, QStringLiteral("TbCtd"), QStringLiteral("cod_ctd"), QStringLiteral("nom_ctd"),
                QStringLiteral("Pesquisa de Contadores"), true, true};
    case RegistroCliente::ContaOrcamentaria:
        return {central, QStringLiteral("TbCor"), QStringLiteral("cod_cor"), QStringLiteral("nom_cor"), {}, true};
    case RegistroCliente::Orgao:
        return {sistema, QStringLiteral("TbOrg"), QStringLiteral("cod_org"), QStringLiteral("nom_org"),
                QStringLiteral("Pesquisa de Órgãos"), true};
    }
    return {};
}

} // namespace

std::optional<CodigoNome> ProcuraNoRegistro(RegistroCliente registro, const QString& texto) {
    const RegistroCodigo r = registroCodigo(registro);
    // An empty text or a missing table returns nothing before the table is opened, so no picker
    // appears.
    if (texto.isEmpty() || !db::Database::instance().exists(paths::semBarra(r.pasta), r.tabela))
        return std::nullopt;
    db::Table t;
    t.setDatabaseName(r.pasta);
    t.setTableName(r.tabela);
    t.open();
    bool achou = false;
    // Numeric registries search by number only when EString(texto) is false. Otherwise they go
    // straight to the name. Text codes are matched ignoring case.
    if (r.codigoInteiro) {
        if (!EString(texto))
            achou = t.locate(r.campoCodigo, {texto.toLongLong()});
    } else {
        achou = t.locate(r.campoCodigo, {texto}, db::LocateCaseInsensitive);
    }
    if (!achou)
        achou = t.locate(r.campoNome, {texto}, db::LocateCaseInsensitive | (r.nomeComeca ? db::LocatePartialKey : 0));
    if (!achou) {
        // The picker opens on the name index at the row nearest to what was typed. The chosen key
        // is located again by code to position the table on that row.
        t.setIndexFieldNames(r.campoNome);
        t.findNearest({texto});
        QStringList chaves;
        SelecionaRegistros(r.titulo, t, {r.campoCodigo, r.campoNome},
                           {QStringLiteral("Código"), QStringLiteral("Descrição")}, false, chaves, r.campoCodigo);
        if (chaves.isEmpty())
            return std::nullopt;
        // Only the first chosen key is used.
        achou = r.codigoInteiro ? t.locate(r.campoCodigo, {chaves.first().toLongLong()})
                                : t.locate(r.campoCodigo, {chaves.first()});
    }
    if (!achou)
        return std::nullopt;
    return CodigoNome{t.field(r.campoCodigo).asString(), t.field(r.campoNome).asString()};
}

QString NomeNoRegistro(RegistroCliente registro, const QVariant& codigo) {
    const RegistroCodigo r = registroCodigo(registro);
    if (!db::Database::instance().exists(paths::semBarra(r.pasta), r.tabela))
        return {};
    db::Query q;
    q.setName(QStringLiteral("QNomeCliente"));
    q.setDatabaseName(r.pasta);
    // Table and column names come from the fixed registry entry. The typed code is bound as
    // parameter C.
    q.setSql(QStringLiteral("SELECT ") + r.campoNome + QStringLiteral(" FROM ") + r.tabela + QStringLiteral(" WHERE ") +
             r.campoCodigo + QStringLiteral(" = :C"));
    q.setParam(QStringLiteral("C"), codigo);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QString TextoAtividade(const QString& codigo, const QString& nome) {
    // Code "12" with name "Comércio" shows "12 - Comércio". An empty code shows nothing even when
    // a name is given.
    return codigo.isEmpty() ? QString() : codigo + QStringLiteral(" - ") + nome;
}

QString RecusaAtividade(int noGrupo, bool anteriorVazia) {
    // Group 0, the main activity, and any activity whose predecessor is filled are never refused.
    if (noGrupo <= 0 || !anteriorVazia)
        return {};
    return noGrupo == 1 ? QStringLiteral("Não é possível informar 2ª atividade sem informar atividade principal!")
                        : QStringLiteral("Não é possível informar 3ª atividade sem informar 2ª atividade!");
}

QString TextoModalidadeColuna(const QString& coluna, const QString& codigo) {
    // Only the first character counts, so "25" reads like "2".
    const QChar c = codigo.isEmpty() ? QChar() : codigo[0];
    if (coluna == QLatin1String("mmu_cli") || coluna == QLatin1String("mip_cli")) {
        if (c == u'0')
            return QStringLiteral("0 - Contribuinte");
        if (c == u'1')
            return QStringLiteral("1 - Não Contribuinte");
        if (c == u'5' && coluna == QLatin1String("mmu_cli"))
            return QStringLiteral("5 - Contribuinte - Microempresa");
        return {};
    }
    // Any column other than mmu_cli or mip_cli takes these codes. Only mrf_cli uses the Simples
    // wording.
    const bool uniao = coluna == QLatin1String("mrf_cli");
    if (c == u'2')
        return uniao ? QStringLiteral("2 - Simples - Micro Empresa") : QStringLiteral("2 - Micro Empresa");
    if (c == u'3')
        return uniao ? QStringLiteral("3 - Simples - EPP") : QStringLiteral("3 - Empresa de Pequeno Porte");
    if (c == u'4')
        return uniao ? QStringLiteral("4 - Normal") : QStringLiteral("4 - Modalidade Geral");
    return {};
}

// Items are looked up on a query of their own: the items tables of the data
// module keep their filter and row.
std::optional<CodigoNome> ProcuraItemCliente(GradeCliente tipo, const QString& texto) {
    // Services use tip_ite "3" and both product kinds use "1". Each step returns the first row by
    // name and stops at the first hit. The picker is the last step.
    const bool servico = tipo == GradeCliente::Servicos;
    const QString tipoItem = servico ? QStringLiteral("3") : QStringLiteral("1");
    CodigoNome achado;
    // Each search opens its own query. On a hit it overwrites achado, which the caller returns
    // right away.
    const auto busca = [&](const QString& condicao, const QString& valor) {
        db::Query q;
        q.setName(QStringLiteral("QItemCliente"));
        q.setDatabaseName(DiretorioCentral);
        q.setSql(QStringLiteral("SELECT cdi_ite, nom_ite FROM TbIte WHERE tip_ite = :T AND ") + condicao +
                 QStringLiteral(" ORDER BY nom_ite"));
        q.setParam(QStringLiteral("T"), tipoItem);
        q.setParam(QStringLiteral("V"), valor);
        q.open();
        if (q.eof())
            return false;
        achado = {q.field(0).asString(), q.field(1).asString()};
        return true;
    };
    // Only products cut the reduced code to 20 characters. Linked products and services use the
    // whole text.
    const QString reduzido = tipo == GradeCliente::Produtos ? texto.left(20) : texto;
    if (busca(QStringLiteral("cdr_ite = :V"), reduzido) || busca(QStringLiteral("cdi_ite = :V"), texto))
        return achado;
    if (tipo != GradeCliente::ProdutosVinculados && busca(QStringLiteral("cdb_ite = :V"), texto))
        return achado;
    // A name begins with what was typed: "%" and "_" are letters like any other.
    QString comeco = texto;
    // '!' is doubled before the wildcards are escaped, so the escapes added here are not doubled
    // again: "50%_a" becomes "50!%!_a" and then "50!%!_a%".
    comeco.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    if (tipo == GradeCliente::ProdutosVinculados
            ? busca(QStringLiteral("nom_ite = :V"), texto)
            : busca(QStringLiteral("nom_ite LIKE :V ESCAPE '!'"), comeco + QStringLiteral("%")))
        return achado;
    db::Query todos;
    todos.setName(QStringLiteral("QItensCliente"));
    todos.setDatabaseName(DiretorioCentral);
    todos.setSql(QStringLiteral("SELECT cdr_ite, cdi_ite, nom_ite FROM TbIte WHERE tip_ite = :T ORDER BY nom_ite"));
    todos.setParam(QStringLiteral("T"), tipoItem);
    todos.open();
    QStringList chaves;
    SelecionaRegistros(servico ? QStringLiteral("Pesquisa de Serviços") : QStringLiteral("Pesquisa de Produtos"), todos,
                       {QStringLiteral("cdr_ite"), QStringLiteral("cdi_ite"), QStringLiteral("nom_ite")},
                       {QStringLiteral("Código Reduzido"), QStringLiteral("Código Interno"), QStringLiteral("Descrição")},
                       false, chaves, QStringLiteral("cdi_ite"));
    // The picker's key is the internal code. The item is searched again so the name comes back
    // with it.
    if (!chaves.isEmpty() && busca(QStringLiteral("cdi_ite = :V"), chaves.first()))
        return achado;
    return std::nullopt;
}

std::optional<ClienteLigado> FornecedorDeOutroCliente(int fornecedor, bool alteracao, int fornecedorCarregado,
                                                      int codigoAtual) {
    // An alteration that keeps the loaded supplier is not checked. Otherwise the search skips the
    // current client, or no client (0) on an insertion.
    if (alteracao && fornecedor == fornecedorCarregado)
        return std::nullopt;
    return ClienteLigadoAoFornecedor(fornecedor, alteracao ? codigoAtual : 0);
}
