#include "interchange/Importacao.h"

#include "core/Acesso.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Semaforo.h"
#include "core/TabPadroes.h"
#include "entries/Lotes.h"
#include "entries/Numeracao.h"
#include "entries/Totais.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

#include <QHash>

namespace {

using Situacao = ResultadoImportacao::Situacao;

const QString kNaoHa = QStringLiteral("Não há lançamentos para os dados informados!");
const QString kNadaMudou = QStringLiteral("Nenhum lançamento foi alterado.");

// The journal's semaphore lock for the run, given back on every way out.
class TravaDaImportacao {
public:
    TravaDaImportacao() : m_tomada(TravaTabelas(kNomes)) {}
    ~TravaDaImportacao() {
        if (m_tomada)
            DestravaTabelas(kNomes);
    }
    bool tomada() const { return m_tomada; }

private:
    inline static const QStringList kNomes{QStringLiteral("TbLct"), QStringLiteral("TbTot")};
    bool m_tomada;
};

// "name IN (:P0, :P1...)" with the values bound under `prefixo`.
QString ListaLigada(const QString& prefixo, const QVariantList& valores, QVariantMap& parametros) {
    QStringList nomes;
    for (const QVariant& v : valores) {
        const QString nome = prefixo + QString::number(parametros.size());
        parametros.insert(nome, v);
        nomes << u':' + nome;
    }
    return nomes.join(QStringLiteral(", "));
}

ResultadoImportacao resultado(Situacao s, const QString& mensagem = {}, CampoImportacao foco = CampoImportacao::Nenhum) {
    ResultadoImportacao r;
    r.situacao = s;
    r.mensagem = mensagem;
    r.foco = foco;
    return r;
}

struct CodigoPlano {
    qint64 reduzido = 0, digito = 0;
};

} // namespace

AmbienteImportacao AmbienteImportacao::doContexto() {
    AmbienteImportacao a;
    a.pastaEmpresa = DiretorioEmpresa;
    a.pastaCentral = DiretorioCentral.isEmpty() ? DiretorioEmpresa : DiretorioCentral;
    if (TabPadroes && TabPadroes->TbEmp.isOpen() && !TabPadroes->TbEmp.isEmpty())
        a.configuracao = TabPadroes->TbEmp.field(QStringLiteral("cfg_emp")).asString();
    return a;
}

CondicaoSql CondicaoDoFiltro(const FiltroImportacao& f) {
    CondicaoSql c;
    QStringList partes;
    QStringList contas;
    for (const QString& conta : f.contas) {
        const QString codigo = conta.trimmed();
        if (codigo.isEmpty())
            continue;
        const QString prefixo = CodigoNoNivel(codigo, QuantidadeNiveis(codigo), false);
        const QString nome = QStringLiteral("CONTA%1").arg(c.parametros.size());
        c.parametros.insert(nome, prefixo);
        c.parametros.insert(nome + QStringLiteral("T"), qint64(prefixo.size()));
        contas << QStringLiteral("(SUBSTR(CFD_LCT, 1, :%1T) = :%1 OR SUBSTR(CFC_LCT, 1, :%1T) = :%1)").arg(nome);
    }
    if (!contas.isEmpty())
        partes << u'(' + contas.join(QStringLiteral(" OR ")) + u')';
    if (!f.historicos.isEmpty()) {
        QVariantList v;
        for (qint64 h : f.historicos)
            v << h;
        const QString lista = ListaLigada(QStringLiteral("HIS"), v, c.parametros);
        partes << QStringLiteral("(CHD_LCT IN (%1) OR CHC_LCT IN (%1))").arg(lista);
    }
    if (!f.receitas.isEmpty()) {
        QVariantList v;
        for (qint64 r : f.receitas)
            v << r;
        partes << QStringLiteral("(RED_LCT IN (%1))").arg(ListaLigada(QStringLiteral("RED"), v, c.parametros));
    }
    if (!f.centros.isEmpty()) {
        QVariantList v;
        for (const QString& s : f.centros)
            v << s;
        const QString lista = ListaLigada(QStringLiteral("CEN"), v, c.parametros);
        partes << QStringLiteral("(CCD_LCT IN (%1) OR CCC_LCT IN (%1))").arg(lista);
    }
    c.texto = partes.join(QStringLiteral(" AND "));
    return c;
}

std::optional<QDate> DataDigitada(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == QStringLiteral("/  /") || t == QStringLiteral("/  /    ").trimmed())
        return std::nullopt;
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QString> EncerramentoNoPeriodo(const QString& pasta, const QDate& inicio, const QDate& fim,
                                             const std::optional<QDate>& dataGravada) {
    if (!db::Database::instance().exists(pasta, QStringLiteral("TbEnc")))
        return std::nullopt;
    db::Query q;
    q.setName(QStringLiteral("QEncerramento"));
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT GRU_ENC FROM TbEnc"));
    q.addLine(QStringLiteral("WHERE (INI_ENC <= :FIM AND FIM_ENC >= :INICIO)"));
    if (dataGravada)
        q.addLine(QStringLiteral("OR (INI_ENC <= :GRAVADA AND FIM_ENC >= :GRAVADA)"));
    q.addLine(QStringLiteral("ORDER BY INI_ENC"));
    q.setParam(QStringLiteral("INICIO"), inicio);
    q.setParam(QStringLiteral("FIM"), fim);
    if (dataGravada)
        q.setParam(QStringLiteral("GRAVADA"), *dataGravada);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(0).asString().trimmed();
}

QString PerguntaReimportacao(int quantidade, const QDate& inicio, const QDate& fim, bool filtrado) {
    QString texto = QStringLiteral("Atenção. Já existem lançamentos importados neste período.\r\n") +
                    QStringLiteral("Serão eliminados %1 lançamentos de %2 a %3.\r\n")
                        .arg(quantidade)
                        .arg(inicio.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy")));
    if (filtrado)
        texto += QStringLiteral("Os filtros escolhidos limitam a nova importação, mas não a eliminação.\r\n");
    return texto + QStringLiteral("Deseja eliminá-los e refazer a importação?");
}

TImportacao RegistroGravado(const Lancamento& l) {
    TImportacao t;
    t.NUM_LCT = l.numero;
    t.COR_LCT = l.registroOrigem;
    t.DAT_LCT = l.data;
    t.VAL_LCT = l.valor;
    t.CGD_LCT = l.contaGerencialDebito;
    t.CGC_LCT = l.contaGerencialCredito;
    t.CFD_LCT = l.contaFiscalDebito;
    t.CFC_LCT = l.contaFiscalCredito;
    t.STATUS = QStringLiteral("SIM");
    return t;
}

TImportacao RegistroNaoGravado(qint64 registro, const QDate& data, Money valor) {
    TImportacao t;
    t.COR_LCT = registro;
    t.DAT_LCT = data;
    t.VAL_LCT = valor;
    t.STATUS = QStringLiteral("NÃO");
    return t;
}

ServicoImportacao::ServicoImportacao(AmbienteImportacao ambiente) : m_ambiente(std::move(ambiente)) {}

ResultadoImportacao ServicoImportacao::executa(const MembroImportacao& membro, const PedidoImportacao& pedido) {
    const auto mostra = [&](const QString& t) {
        if (status)
            status(t);
    };
    const auto seguindo = [&] { return !continua || continua(); };
    mostra(QStringLiteral("Validando dados..."));

    // The period and the default date.
    const FiltroImportacao& f = pedido.filtro;
    if (!f.inicio.isValid())
        return resultado(Situacao::Recusado, {}, CampoImportacao::Data1);
    if (!f.fim.isValid())
        return resultado(Situacao::Recusado, {}, CampoImportacao::Data2);
    std::optional<QDate> dataPadrao;
    const QString textoPadrao = pedido.dataPadrao.trimmed();
    if (!textoPadrao.isEmpty() && textoPadrao != QStringLiteral("/  /")) {
        dataPadrao = DataDigitada(textoPadrao);
        if (!dataPadrao)
            return resultado(Situacao::Recusado, {}, CampoImportacao::DataPadrao);
    }

    // Writing entries needs the insertion right of the module, too.
    const bool podeIncluir = direitoDeInclusao ? direitoDeInclusao(membro.modulo())
                                               : AcessoDaJanela(Inclusao, membro.modulo());
    if (!podeIncluir)
        return resultado(Situacao::Cancelado);

    // Closings: any overlap with the period, or the date actually written.
    if (const auto grupo = EncerramentoNoPeriodo(m_ambiente.pastaEmpresa, f.inicio, f.fim, dataPadrao)) {
        if (!msg::askYesNo(QStringLiteral("O período informado compreende o período do encerramento\r\n"
                                          "de exercício para o grupo %1\r\nDeseja prosseguir?")
                               .arg(*grupo)))
            return resultado(Situacao::Cancelado, {}, CampoImportacao::Data1);
    }

    // The target batch: a valid key, not closed; a missing one may be created.
    QString lote;
    bool criaLote = false;
    const QString textoLote = QString(pedido.lote).remove(u' ');
    if (!textoLote.isEmpty() && textoLote != QStringLiteral("/")) {
        const auto chave = NormalizaChaveLote(textoLote);
        if (!chave)
            return resultado(Situacao::Recusado, QStringLiteral("Lote inválido!"), CampoImportacao::Lote);
        lote = *chave;
        ServicoLotes lotes({m_ambiente.pastaEmpresa, {}, {}, 0, 0, {}});
        const auto registro = db::Database::instance().exists(m_ambiente.pastaEmpresa, QStringLiteral("TbCtl"))
                                  ? lotes.le(lote)
                                  : std::nullopt;
        if (!registro) {
            if (msg::askYesNo(QStringLiteral("O Lote %1 informado não foi encontrado. Deseja cadastra-lo?").arg(lote)))
                criaLote = true;
            else
                lote.clear();
        } else if (registro->status == QStringLiteral("E")) {
            return resultado(Situacao::Recusado, QStringLiteral("O Lote %1 está encerrado!").arg(lote),
                             CampoImportacao::Lote);
        }
    }

    const auto origem = membro.condicaoOrigem();
    if (!db::Database::instance().exists(m_ambiente.pastaEmpresa, membro.tabelaOrigem()) || !origem)
        return resultado(Situacao::SemLancamentos, kNaoHa);

    TravaDaImportacao trava;
    if (!trava.tomada())
        return resultado(Situacao::Cancelado, kNadaMudou);

    try {
        db::WriteUnit unidade(m_ambiente.pastaEmpresa);

        // The source selection: origin, period and filters, every value bound.
        mostra(QStringLiteral("Processando importação de lançamentos..."));
        db::Query lan;
        lan.setName(QStringLiteral("QLan"));
        lan.setDatabaseName(m_ambiente.pastaEmpresa);
        lan.addLine(QStringLiteral("SELECT * FROM ") + membro.tabelaOrigem());
        lan.addLine(QStringLiteral("WHERE (") + origem->texto + u')');
        lan.addLine(QStringLiteral("AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)"));
        const CondicaoSql filtro = CondicaoDoFiltro(f);
        if (!filtro.vazia())
            lan.addLine(QStringLiteral("AND ") + filtro.texto);
        lan.addLine(QStringLiteral("ORDER BY NUM_LCT"));
        for (const CondicaoSql* c : {&*origem, &filtro})
            for (auto it = c->parametros.cbegin(); it != c->parametros.cend(); ++it)
                lan.setParam(it.key(), it.value());
        lan.setParam(QStringLiteral("DATA1"), f.inicio);
        lan.setParam(QStringLiteral("DATA2"), f.fim);
        lan.open();
        if (lan.eof())
            return resultado(Situacao::SemLancamentos, kNaoHa);

        // The earlier run: the same origin, a source record, the entries' own
        // date in the period and, with a batch, the batch.
        db::Query rep;
        rep.setName(QStringLiteral("QRepetidos"));
        rep.setDatabaseName(m_ambiente.pastaEmpresa);
        rep.addLine(QStringLiteral("SELECT * FROM TbLct"));
        rep.addLine(QStringLiteral("WHERE (") + origem->texto + u')');
        rep.addLine(QStringLiteral("AND (COR_LCT > 0) AND (DAT_LCT BETWEEN :DATA1 AND :DATA2)"));
        if (!lote.isEmpty()) {
            rep.addLine(QStringLiteral("AND (LOT_LCT = :LOTE)"));
            rep.setParam(QStringLiteral("LOTE"), lote);
        }
        rep.addLine(QStringLiteral("ORDER BY NUM_LCT"));
        for (auto it = origem->parametros.cbegin(); it != origem->parametros.cend(); ++it)
            rep.setParam(it.key(), it.value());
        rep.setParam(QStringLiteral("DATA1"), f.inicio);
        rep.setParam(QStringLiteral("DATA2"), f.fim);
        rep.open();

        MovimentoTotais totais;
        ResultadoImportacao r;
        r.lote = lote;
        if (!rep.eof()) {
            if (!msg::askYesNo(PerguntaReimportacao(rep.recordCount(), f.inicio, f.fim, f.estreita())))
                return resultado(Situacao::Cancelado, QStringLiteral("Processo cancelado!"));
            db::Query apaga;
            apaga.setDatabaseName(m_ambiente.pastaEmpresa);
            apaga.setSql(QStringLiteral("DELETE FROM TbLct WHERE NUM_LCT = :NUM"));
            int feitos = 0;
            for (rep.first(); !rep.eof(); rep.next()) {
                if (!seguindo())
                    return resultado(Situacao::Interrompido, QStringLiteral("Processo interrompido! ") + kNadaMudou);
                const Lancamento antigo = LeLancamento(rep);
                apaga.setParam(QStringLiteral("NUM"), antigo.numero);
                if (apaga.exec() != 1)
                    throw db::Error(QStringLiteral("O lançamento %1 não pôde ser eliminado.").arg(antigo.numero));
                totais.sai(QStringLiteral("TbLct"), antigo);
                ++r.substituidos;
                if (barra)
                    barra(++feitos * 100 / rep.recordCount());
            }
        }

        if (criaLote) {
            db::Query novo;
            novo.setDatabaseName(m_ambiente.pastaEmpresa);
            novo.setSql(QStringLiteral("INSERT INTO TbCtl (NUM_LOT, INI_LOT, FIM_LOT, STA_LOT) "
                                       "VALUES (:LOTE, :INICIO, :FIM, \"A\")"));
            novo.setParam(QStringLiteral("LOTE"), lote);
            novo.setParam(QStringLiteral("INICIO"), f.inicio);
            novo.setParam(QStringLiteral("FIM"), f.fim);
            novo.exec();
        }

        // The chart codes of the accounts the rows name, read once each.
        QHash<QString, CodigoPlano> plano;
        db::Query qPlano;
        qPlano.setDatabaseName(m_ambiente.pastaCentral);
        qPlano.setSql(QStringLiteral("SELECT CDR_PLA, DIG_PLA FROM ") +
                      TabelaDoPlano(QStringLiteral("F"), m_ambiente.configuracao) +
                      QStringLiteral(" WHERE CDE_PLA = :CONTA"));
        const bool temPlano = db::Database::instance().exists(
            m_ambiente.pastaCentral, TabelaDoPlano(QStringLiteral("F"), m_ambiente.configuracao));
        const auto codigo = [&](const QString& conta) -> CodigoPlano {
            if (conta.isEmpty() || !temPlano)
                return {};
            auto it = plano.constFind(conta);
            if (it != plano.cend())
                return *it;
            qPlano.setParam(QStringLiteral("CONTA"), conta);
            qPlano.open();
            CodigoPlano c;
            if (!qPlano.eof())
                c = {qPlano.field(0).asInteger(), qPlano.field(1).asInteger()};
            qPlano.close();
            plano.insert(conta, c);
            return c;
        };

        mostra(QStringLiteral("Processando importação..."));
        db::Table diario;
        diario.setDatabaseName(m_ambiente.pastaEmpresa);
        diario.setTableName(QStringLiteral("TbLct"));
        diario.open();
        qint64 numero = ProximoNumeroLancamento(unidade);
        const int total = lan.recordCount();
        const int plano2 = PlanoDaConfiguracao(m_ambiente.configuracao);
        r.registros.reserve(total);
        int linha = 0, gravadas = 0;
        for (lan.first(); !lan.eof(); lan.next(), ++linha) {
            if (!seguindo())
                return resultado(Situacao::Interrompido, QStringLiteral("Processo interrompido! ") + kNadaMudou);
            const LinhaOrigem o = membro.linha(lan, dataPadrao);
            Lancamento l = o.lancamento;
            if (o.recusada || l.valor == Money() || (!l.temDebito() && !l.temCredito())) {
                r.registros << RegistroNaoGravado(l.registroOrigem, lan.field(QStringLiteral("DAT_LCT")).asDate(), l.valor);
                ++r.naoImportados;
                continue;
            }
            if (antesDeGravarLinha)
                antesDeGravarLinha(gravadas);
            l.numero = numero++;
            if (dataPadrao)
                l.data = *dataPadrao;
            l.lote = lote;
            l.assinatura = 0;
            l.encerramento = 0;
            l.vinculo = 0;
            l.plano = plano2;
            const CodigoPlano d = codigo(l.contaFiscalDebito.trimmed());
            const CodigoPlano c = codigo(l.contaFiscalCredito.trimmed());
            l.reduzidoDebito = d.reduzido;
            l.digitoDebito = d.digito;
            l.reduzidoCredito = c.reduzido;
            l.digitoCredito = c.digito;
            diario.append();
            try {
                EscreveLancamento(diario, l);
                diario.post();
            } catch (...) {
                diario.cancel();
                throw;
            }
            totais.entra(QStringLiteral("TbLct"), l);
            ++gravadas;
            r.registros << RegistroGravado(l);
            ++r.importados;
            if (barra)
                barra((linha + 1) * 100 / total);
        }
        totais.aplica(m_ambiente.pastaEmpresa);
        unidade.commit();
        if (barra)
            barra(0);
        mostra({});
        return r;
    } catch (const db::Error& e) {
        return resultado(Situacao::Falhou, e.message() + QStringLiteral("\r\n") + kNadaMudou);
    }
}

LinhasListagemImportacao ListagemDaImportacao(const ResultadoImportacao& r) {
    LinhasListagemImportacao l;
    l.colunas = {QStringLiteral("Cód. Origem"),          QStringLiteral("Cód. Destino"),
                 QStringLiteral("Data"),                 QStringLiteral("Valor"),
                 QStringLiteral("Conta Fiscal Débito"),  QStringLiteral("Conta Fiscal Crédito"),
                 QStringLiteral("Conta Gerencial Débito"), QStringLiteral("Conta Gerencial Crédito"),
                 QStringLiteral("Importado")};
    for (const TImportacao& t : r.registros)
        l.linhas << QStringList{QString::number(t.COR_LCT), QString::number(t.NUM_LCT),
                                t.DAT_LCT.toString(QStringLiteral("dd/MM/yyyy")), t.VAL_LCT.format(QStringLiteral("0.00")),
                                t.CFD_LCT, t.CFC_LCT, t.CGD_LCT, t.CGC_LCT, t.STATUS};
    l.resumo = {QStringLiteral("Total de registros importados : %1").arg(r.importados),
                QStringLiteral("Total de registros não importados : %1").arg(r.naoImportados)};
    return l;
}
