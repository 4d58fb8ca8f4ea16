#pragma once

// The logged operator's appearance: the fill of the main window's MDI
// background, the place and images of the main tool bar, and the icon files
// of the operator's theme.
//
// A theme is an INI file whose [Icones] section maps icon names (window
// names, "ForPri" for the main window; tool-button names without their first
// character) to file names in the folder "Bitmaps" under the program folder.
//
// Drawing of the fills:
// - gradients run from the start colour to the end colour: "Vertical" top to
//   bottom, "Horizontal" left to right, the four corner shapes from the named
//   corner to the opposite one, "Quadrado" and "Elipse" from the centre out
//   (the ellipse reaches the end colour at the corners);
// - pictures are tiled, stretched over the area, drawn once at the top left,
//   or drawn once in the centre; the rest of the area keeps its own background;
// - brush patterns are drawn in the colour over the area's own background.

#include "core/Tema.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMdiArea;
class QPainter;
class QRect;
class QToolBar;

// The appearance columns of an operator's row (TbOpr), named after them
// without the "_opr" ending.
struct AparenciaOperador {
    QString tpf; // background type: "Cor sólida", "Degradê", "Imagem", else none
    QString csl; // solid colour (StrToColor text), empty = blue
    QString esl; // brush pattern
    QString cid; // gradient start colour, empty = blue
    QString cfd; // gradient end colour, empty = black
    QString esd; // gradient shape
    QString ima; // background picture file
    QString eim; // picture placement
    QString bot; // tool bar: empty/blank top, "B" bottom, "L" left, "R" right, "N" hidden
    QString tem; // theme file
    QString cit; // "S" = the theme's icons replace the standard ones
    QString cst; // "S" = play the theme's sounds
};

// Positions the logged operator's row (by CodigoOperador) and gives
// its appearance columns; nullopt when there is no such row. Installed by the
// system data module.
using LeitorAparencia = std::function<std::optional<AparenciaOperador>()>;
void DefineLeitorAparencia(LeitorAparencia leitor);

// Everything the routines below read, made explicit.
struct AmbienteAparencia {
    QString pastaPrograma; // holds the folder "Bitmaps"
    QString nomeOperador;  // named by the message when the row is missing
    std::optional<AparenciaOperador> operador;
};
// The running program's: its folder, NomeOperador and the installed reader's answer.
AmbienteAparencia AmbienteDoOperador();

// --- The background fill -------------------------------------------------

// FormaDegrade and PosicaoImagem, and the settings' texts read into them
// (EstiloDoPincel, FormaDoDegrade, PosicaoDaImagem), are core/Tema.h's.
enum class TipoFundo { Nenhum, Pincel, Degrade, Imagem };

struct Fundo {
    TipoFundo tipo = TipoFundo::Nenhum;
    QColor cor = QColor(0, 0, 255);
    Qt::BrushStyle estilo = Qt::SolidPattern;
    QColor corInicial = QColor(0, 0, 255);
    QColor corFinal = QColor(0, 0, 0);
    FormaDegrade forma = FormaDegrade::Vertical;
    QImage imagem;
    PosicaoImagem posicao = PosicaoImagem::LadoALado;
};

// A colour text read with the routine library's StrToColor; `padrao` when
// empty or unreadable.
QColor CorDoTexto(const QString& texto, const QColor& padrao);

// Paints the fill over `area` (nothing for TipoFundo::Nenhum).
void PintaFundo(QPainter& painter, const QRect& area, const Fundo& fundo);

// The fill of an MDI area (object name "Fundo", a child of the area): it
// paints the area's viewport, over the area's own background.
class FundoMdi : public QObject {
    Q_OBJECT
public:
    // The area's fill, created (without fill) on first use.
    static FundoMdi* de(QMdiArea* area);

    const Fundo& fundo() const { return fundo_; }
    // Changes the fill and repaints the area.
    void define(const Fundo& fundo);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    explicit FundoMdi(QMdiArea* area);
    QMdiArea* area_;
    Fundo fundo_;
    QImage cache_; // the painted gradient, for the size it was painted at
};

// --- The routines ----------------------------------------------------------

// The fill the operator's settings give, starting from `anterior` (a style
// text not in its list keeps the earlier style). A picture that cannot be
// read gives no fill; `erro` then gets the text to show.
Fundo FundoDoOperador(const AparenciaOperador& op, const Fundo& anterior = {}, QString* erro = nullptr);

// Paints the MDI background from the operator's row and, with theme icons
// on, sets the application's icon from the theme's "ForPri".
void AplicaAparencia(QMdiArea* area);
void AplicaAparencia(QMdiArea* area, const AmbienteAparencia& ambiente);

// Shows, places and illustrates the main tool bar. `imagens` is the bar's
// image list: the standard images in button order, theme icons appended.
// Each item's image index is kept in its property "ImageIndex". The bar's
// parent must be the main window for it to move between the window's edges.
void MontaBarraBotoes(QToolBar* barra, QList<QIcon>& imagens);
void MontaBarraBotoes(QToolBar* barra, QList<QIcon>& imagens, const AmbienteAparencia& ambiente);

// Full path of the theme's icon file for `nome`, or empty.
QString IconeDoOperador(const QString& nome);
QString IconeDoOperador(const QString& nome, const AmbienteAparencia& ambiente);

// The file a theme names (ArquivoDoTema) is core/Tema.h's.
