#include "parties/RegrasCliente.h"

#include "core/Rotinas.h"
#include "core/Validadores.h"
#include "parties/Clientes.h"

QString MarcaCliente(bool marcado) {
    return marcado ? QStringLiteral("S") : QStringLiteral("N");
}

bool AplicaCodigosCliente(const CodigosCartaoCliente& c, QVariantMap& campos) {
    if (c.inclusao)
        campos[QStringLiteral("ven_cli")] = c.vendedor;
    if (c.inclusao || c.criaFornecedor)
        campos[QStringLiteral("for_cli")] = c.criaFornecedor ? c.fornecedor : 0;
    if (c.fontePagadora) {
        if (!c.inclusao && !c.fontePagEditada)
            campos[QStringLiteral("Fpg_cli")] = c.fontePagCarregada;
        else
            campos[QStringLiteral("Fpg_cli")] = c.fontePagVazia ? 0 : c.fontePagCodigo;
        campos[QStringLiteral("Uni_cli")] = MarcaCliente(c.unimed);
    }
    return c.inclusao && c.criaFornecedor && c.fornecedorMarcado;
}

QString RecusaCodigoCliente(int codigo) {
    if (codigo <= 0)
        return QStringLiteral("Código inválido!");
    if (CodigoClienteExiste(codigo))
        return QStringLiteral("Código de cliente já existe!");
    return {};
}

QString RecusaCodigoInternoCliente(const QString& codigoInterno, bool alteracao, int codigoAtual) {
    if (alteracao && !CodigoClienteExiste(codigoAtual))
        return QStringLiteral("Cliente não encontrado !");
    if (CodigoInternoClienteExiste(codigoInterno, alteracao ? codigoAtual : 0))
        return QStringLiteral("Código Interno de cliente já existe!");
    return {};
}

SaidaDocumento VerificaCnpjCliente(const QString& cnpj, int exceto) {
    SaidaDocumento s;
    if (!TChecaCGC().ValidaCGC(cnpj))
        s.recusa = QStringLiteral("C.N.P.J. inválido!");
    else if (ProcuraCNPJCliente(cnpj, exceto))
        s.aviso = QStringLiteral("CNPJ já cadastrado!");
    return s;
}

SaidaDocumento VerificaCpfCliente(const QString& cpf, int exceto) {
    SaidaDocumento s;
    if (!TChecaCPF().ValidaCPF(SomenteDigitos(cpf).insert(9, QLatin1Char('-'))))
        s.recusa = QStringLiteral("C.P.F. inválido!");
    else if (ProcuraCPFCliente(cpf, exceto))
        s.aviso = QStringLiteral("C.P.F. já cadastrado!");
    return s;
}

QString FantasiaPadrao(const QString& nome) {
    return nome.section(QLatin1Char(' '), 0, 0).left(20);
}

PassoTecla TeclaNoCartao(CampoTecla campo, TeclaCartao tecla, const EstadoTeclas& e) {
    if (tecla == TeclaCartao::PaginaAbaixo)
        return {AcaoTecla::Grava};
    if (tecla == TeclaCartao::Acima && e.editando) {
        if (campo == CampoTecla::Codigo || campo == CampoTecla::PrimeiroLivre)
            return {AcaoTecla::Fica};
        if (campo == CampoTecla::Nome && e.codigoInternoHabilitado)
            return {AcaoTecla::Foca, CampoTecla::CodigoInterno};
    }
    if (tecla != TeclaCartao::Enter || !e.editando)
        return {};
    return {AcaoTecla::RegraDoCampo};
}

PassoTecla DepoisDoEnter(CampoTecla campo, const EstadoTeclas& e) {
    if (!e.naFicha) {
        switch (campo) {
        case CampoTecla::Cei: return {AcaoTecla::AbreRegimes};
        case CampoTecla::PaisCobranca: return {AcaoTecla::Continua, CampoTecla::Outro, 2};
        case CampoTecla::ContaOrcamentaria: return {AcaoTecla::PerguntaConclusao};
        default: return {};
        }
    }
    switch (campo) {
    case CampoTecla::Codigo: return {AcaoTecla::Foca, CampoTecla::CodigoInterno};
    case CampoTecla::CodigoInterno: return {AcaoTecla::Foca, CampoTecla::Nome};
    case CampoTecla::CaixaFornecedor:
        if (!e.fornecedorHabilitado)
            return {AcaoTecla::SemFornecedor, CampoTecla::Outro, 1};
        return {};
    case CampoTecla::Fornecedor:
    case CampoTecla::Vendedor: return {AcaoTecla::Continua, CampoTecla::Outro, 2};
    case CampoTecla::ProdRural:
    case CampoTecla::Visa:
        if (e.caixaFornecedorHabilitada)
            return {AcaoTecla::Foca, CampoTecla::CaixaFornecedor};
        if (e.fornecedorHabilitado)
            return {AcaoTecla::Foca, CampoTecla::Fornecedor};
        return {AcaoTecla::Continua, CampoTecla::Outro, 1};
    default: return {};
    }
}

PassoTecla TeclaNaObservacao(TeclaCartao tecla, bool& quebrou) {
    if (tecla == TeclaCartao::Enter) {
        if (quebrou) {
            quebrou = false;
            return {AcaoTecla::Continua, CampoTecla::Outro, 3};
        }
        quebrou = true;
        return {};
    }
    if (tecla == TeclaCartao::PaginaAbaixo)
        return {AcaoTecla::Grava};
    quebrou = false;
    return {};
}

std::optional<PaginaContinuacao> PaginaDaContinuacao(int passo,
                                                     const std::function<bool(PaginaContinuacao)>& visivel) {
    constexpr int Paginas = int(PaginaContinuacao::ControleOrcamentario) + 1;
    for (int i = qMax(1, passo) - 1; i < Paginas; ++i)
        if (visivel(PaginaContinuacao(i)))
            return PaginaContinuacao(i);
    return std::nullopt;
}
