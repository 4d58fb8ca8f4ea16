#include "core/Acesso.h"

#include "core/Contexto.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

namespace {

FonteTabelasAcesso& fonteInstalada() {
    static FonteTabelasAcesso fonte;
    return fonte;
}

LiberacaoAcesso& liberacaoInstalada() {
    static LiberacaoAcesso liberacao;
    return liberacao;
}

// A table of the data module when installed, else a private cursor kept for
// the duration of one check.
class TabelaEmUso {
public:
    TabelaEmUso(db::Table* instalada, const char* nome) : tabela_(instalada) {
        if (!tabela_) {
            propria_ = AbreTabelaSistema(QString::fromLatin1(nome));
            tabela_ = propria_.get();
        }
    }
    db::Table& operator*() const { return *tabela_; }
    db::Table* operator->() const { return tabela_; }

private:
    db::Table* tabela_;
    std::unique_ptr<db::Table> propria_;
};

} // namespace

void DefineTabelasAcesso(FonteTabelasAcesso fonte) {
    fonteInstalada() = std::move(fonte);
}

TabelasAcesso TabelasDeAcesso() {
    if (fonteInstalada())
        return fonteInstalada()();
    if (TabPadroes)
        return {&TabPadroes->TbMod, &TabPadroes->TbNiv, &TabPadroes->TbOpr};
    return {};
}

void DefineLiberacaoAcesso(LiberacaoAcesso liberacao) {
    liberacaoInstalada() = std::move(liberacao);
}

std::unique_ptr<db::Table> AbreTabelaSistema(const QString& nome) {
    auto t = std::make_unique<db::Table>();
    t->setDatabaseName(DiretorioRaiz + QStringLiteral("Tabelas"));
    t->setTableName(nome);
    t->open();
    return t;
}

bool AcessoConcedido(const QString& aceNiv, int operacao) {
    return operacao >= 1 && operacao <= aceNiv.size() && aceNiv.at(operacao - 1) == QLatin1Char('S');
}

bool NivelPermite(db::Table& tbNiv, int nivel, const QString& modulo, int operacao) {
    if (nivel == 0)
        return true;
    // The shared table may be filtered, ordered and positioned by a window
    // that shows it (the levels window): the search reads the same table
    // through a cursor of its own and leaves that one as it was.
    db::Table niveis;
    niveis.setDatabaseName(tbNiv.databaseName());
    niveis.setTableName(tbNiv.tableName());
    niveis.open();
    niveis.setIndexFieldNames(QStringLiteral("cod_niv;mod_niv"));
    if (!niveis.findKey({nivel, modulo}))
        return false;
    return AcessoConcedido(niveis.field(QStringLiteral("ace_niv")).asString(), operacao);
}

bool VerificaAcesso(int operacao, const QString& modulo) {
    const TabelasAcesso instaladas = TabelasDeAcesso();
    {
        TabelaEmUso tbMod(instaladas.TbMod, "TbMod");
        tbMod->setIndexFieldNames(QStringLiteral("cod_mod"));
        if (!tbMod->findKey({modulo})) {
            msg::error(QStringLiteral("Módulo não disponível.\r\nAcesso negado."));
            return false;
        }
    }
    if (NivelOperador == 0)
        return true;
    {
        TabelaEmUso tbNiv(instaladas.TbNiv, "TbNiv");
        if (NivelPermite(*tbNiv, NivelOperador, modulo, operacao))
            return true;
    }
    // Refused by the level: another operator may grant it once.
    const LiberacaoAcesso& liberacao = liberacaoInstalada();
    return liberacao ? liberacao(operacao, modulo) : false;
}

bool AcessoDaJanela(int operacao, const QString& modulo) {
    try {
        return VerificaAcesso(operacao, modulo);
    } catch (const std::exception& e) {
        TrataErro(QStringLiteral("Erro na verificação de acesso"), e);
        return false;
    }
}
