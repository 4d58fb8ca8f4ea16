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
