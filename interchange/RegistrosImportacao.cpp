/*
 * Holds an append-only list of TImportacao records packed into byte blocks of PorBloco records, so
 * a long import does not keep every record as a live object. append packs each record at the end
 * of the open block, and each time the count reaches a multiple of PorBloco, fecha closes that
 * block. Closed blocks stay in memory until BlocosNaMemoria of them exist; later ones are written
 * to a temporary file, and only their position and size are kept. at finds a record's block by
 * dividing its index and unpacks that whole block, which stays cached until another block is read
 * or the open block changes. Copies share their data until one of them appends, and separa then
 * gives the appending copy its own rebuilt data.
 */
#include "interchange/Importacao.h"

#include <QTemporaryFile>

#include <cstring>

namespace {

// A field added to TImportacao must be packed and unpacked below as well.
static_assert(sizeof(TImportacao) == 2 * sizeof(qint64) + sizeof(QDate) + sizeof(Money) + 7 * sizeof(QString),
              "pack and unpack the new field of TImportacao in RegistrosImportacao");

// Example: index 1000 lies in block 1000 / 256 = 3, at position 1000 % 256 = 232 within it.
constexpr qsizetype PorBloco = 256;         // records packed together
// 16 × 256 = 4,096 records; from the seventeenth closed block on, fecha writes blocks to the
// temporary file.
constexpr qsizetype BlocosNaMemoria = 16;   // the first 4,096 records stay in memory

// A record packed: four 64-bit numbers (entry, source record, Julian day,
// amount in units), then each text as its length (-1 for a null text) and
// its UTF-16 units. Written in place at the end of `destino`, grown once.
template <typename T>
char* poe(char* destino, T valor) {
    std::memcpy(destino, &valor, sizeof valor);
    return destino + sizeof valor;
}

// A null text is written with length -1 so that unpacking gives back a null QString, not an empty
// one.
char* poe(char* destino, const QString& texto) {
    destino = poe(destino, qint32(texto.isNull() ? -1 : texto.size()));
    const qsizetype bytes = texto.size() * qsizetype(sizeof(QChar));
    if (bytes > 0)
        std::memcpy(destino, texto.constData(), size_t(bytes));
    return destino + bytes;
}

// Returns false and leaves `pos` unchanged when fewer than sizeof(T) bytes remain.
template <typename T>
bool tira(const QByteArray& origem, qsizetype& pos, T& valor) {
    if (pos + qsizetype(sizeof valor) > origem.size())
        return false;
    std::memcpy(&valor, origem.constData() + pos, sizeof valor);
    pos += sizeof valor;
    return true;
}

bool tira(const QByteArray& origem, qsizetype& pos, QString& texto) {
    qint32 n = 0;
    if (!tira(origem, pos, n))
        return false;
    if (n < 0) {
        texto = QString();
        return true;
    }
    const qsizetype bytes = qsizetype(n) * qsizetype(sizeof(QChar));
    // The length read is checked against the bytes left before any text is built from them.
    if (pos + bytes > origem.size())
        return false;
    texto = QString(reinterpret_cast<const QChar*>(origem.constData() + pos), n);
    pos += bytes;
    return true;
}

// The exact packed size is summed first, so the array is resized once and the pieces are written
// straight into it.
void empacota(QByteArray& destino, const TImportacao& t) {
    const QString* const textos[] = {&t.CGD_LCT, &t.CGC_LCT, &t.CFD_LCT, &t.CFC_LCT, &t.STATUS, &t.R_P, &t.TIPO};
    qsizetype tamanho = 4 * qsizetype(sizeof(qint64));
    for (const QString* texto : textos)
        tamanho += qsizetype(sizeof(qint32)) + texto->size() * qsizetype(sizeof(QChar));
    const qsizetype antes = destino.size();
    destino.resize(antes + tamanho); // grows by doubling: a block is a few reallocations
    char* p = destino.data() + antes;
    p = poe(p, qint64(t.NUM_LCT));
    p = poe(p, qint64(t.COR_LCT));
    p = poe(p, qint64(t.DAT_LCT.toJulianDay()));
    p = poe(p, qint64(t.VAL_LCT.units()));
    for (const QString* texto : textos)
        p = poe(p, *texto);
}

// Stops at the first record that cannot be read whole, so an empty or short array gives fewer
// records. at then returns a default record for the indexes that are missing.
QList<TImportacao> desempacota(const QByteArray& origem) {
    QList<TImportacao> lista;
    lista.reserve(PorBloco);
    qsizetype pos = 0;
    while (pos < origem.size()) {
        TImportacao t;
        qint64 numero = 0, registro = 0, dia = 0, valor = 0;
        bool ok = tira(origem, pos, numero) && tira(origem, pos, registro) && tira(origem, pos, dia) &&
                  tira(origem, pos, valor);
        for (QString* texto : {&t.CGD_LCT, &t.CGC_LCT, &t.CFD_LCT, &t.CFC_LCT, &t.STATUS, &t.R_P, &t.TIPO})
            ok = ok && tira(origem, pos, *texto);
        if (!ok)
            break;
        t.NUM_LCT = numero;
        t.COR_LCT = registro;
        t.DAT_LCT = QDate::fromJulianDay(dia);
        t.VAL_LCT = Money::fromUnits(valor);
        lista.append(t);
    }
    return lista;
}

} // namespace

struct RegistrosImportacao::Dados {
    // A full block: packed in memory, or at `posicao` in the file.
    struct Bloco {
        QByteArray memoria;
        qint64 posicao = -1, tamanho = 0;
    };
    qsizetype total = 0;
    QList<Bloco> blocos;
    QByteArray aberto; // the block being filled
    std::unique_ptr<QTemporaryFile> arquivo;
    // The block read last, unpacked: reading in order unpacks each once.
    qsizetype blocoLido = -1;
    QList<TImportacao> lidos;

    // Called when `aberto` holds exactly PorBloco records. The block is appended to `blocos`, so
    // its index in `blocos` is its block number.
    void fecha() {
        Bloco b;
        if (blocos.size() >= BlocosNaMemoria) {
            if (!arquivo) {
                auto f = std::make_unique<QTemporaryFile>();
                if (f->open())
                    arquivo = std::move(f);
            }
            // Without a file the block stays in memory: the run goes on.
            if (arquivo && arquivo->seek(arquivo->size()) &&
                arquivo->write(aberto) == aberto.size()) {
                // The file is appended to, so the block starts at the new size minus the bytes
                // just written.
                b.posicao = arquivo->size() - aberto.size();
                b.tamanho = aberto.size();
            }
        }
        if (b.posicao < 0)
            b.memoria = aberto;
        blocos.append(b);
        aberto.clear();
    }

    // n equal to blocos.size() means the open block that is still being filled, which is unpacked
    // from `aberto`.
    const QList<TImportacao>& bloco(qsizetype n) {
        if (n == blocoLido)
            return lidos;
        QByteArray packed;
        if (n == blocos.size()) {
            packed = aberto;
        } else {
            const Bloco& b = blocos[n];
            if (b.posicao < 0) {
                packed = b.memoria;
            } else if (arquivo && arquivo->seek(b.posicao)) {
                packed = arquivo->read(b.tamanho);
            }
        }
        lidos = desempacota(packed);
        blocoLido = n;
        return lidos;
    }
};

RegistrosImportacao::RegistrosImportacao() = default;
RegistrosImportacao::~RegistrosImportacao() = default;
RegistrosImportacao::RegistrosImportacao(const RegistrosImportacao&) = default;
RegistrosImportacao& RegistrosImportacao::operator=(const RegistrosImportacao&) = default;
RegistrosImportacao::RegistrosImportacao(RegistrosImportacao&&) noexcept = default;
RegistrosImportacao& RegistrosImportacao::operator=(RegistrosImportacao&&) noexcept = default;

qsizetype RegistrosImportacao::size() const {
    return m_dados ? m_dados->total : 0;
}

// Creates the data on the first append. If another copy shares the data, it rebuilds a private
// Dados by appending every record from a snapshot, so the other copy never sees later appends.
void RegistrosImportacao::separa() {
    if (!m_dados) {
        m_dados = std::make_shared<Dados>();
        return;
    }
    if (m_dados.use_count() == 1)
        return;
    const RegistrosImportacao antes = *this;
    m_dados = std::make_shared<Dados>();
    for (const TImportacao& t : antes)
        append(t);
}

void RegistrosImportacao::append(const TImportacao& registro) {
    separa();
    Dados& d = *m_dados;
    // Drops the cache when it holds the open block, because the new record changes that block.
    if (d.blocoLido == d.blocos.size())
        d.blocoLido = -1; // the open block changes
    empacota(d.aberto, registro);
    // At totals 256, 512 and so on, the open block becomes a closed one.
    if (++d.total % PorBloco == 0)
        d.fecha();
}

// Releases only this object's share; other copies keep their records.
void RegistrosImportacao::clear() {
    m_dados.reset();
}

const TImportacao RegistrosImportacao::at(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < size());
    if (i < 0 || i >= size())
        return {};
    const QList<TImportacao>& bloco = m_dados->bloco(i / PorBloco);
    const qsizetype j = i % PorBloco;
    return j < bloco.size() ? bloco[j] : TImportacao{};
}
