#pragma once

#include <QString>
#include <QStringList>

// Every message box, question and file dialog of the program goes through
// this service. Only Qt Core is needed here, so the services below the
// windows can ask their questions; the program installs the Widgets
// implementation at start, tests install a scripted one.
namespace msg {

enum class Kind { Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo, YesCancel, OkCancel, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct FileRequest {
    QString title;
    QString folder;     // initial folder
    QString fileName;   // proposed name
    QString filter;     // "Texto (*.txt);;Todos (*.*)"
    bool save = false;  // save dialog instead of open
    QString selectedFilter; // the entry of `filter` shown first (empty: the first)
    QString defaultSuffix;  // added to a name typed without one ("mbk")
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows `text` (the system's own text, as it stands) and returns the
    // button pressed. `title` empty means the program's title.
    virtual Answer show(Kind kind, const QString& title, const QString& text, Buttons buttons,
                        Answer defaultAnswer) = 0;
    // Full path chosen, or empty when cancelled.
    virtual QString chooseFile(const FileRequest& request) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
};

// The installed service. Without one installed, a default that answers
// every question with its default answer and writes texts to stderr is used.
MessageService& service();
// Installs `s` (not owned; nullptr restores the default). Returns the previous one.
MessageService* install(MessageService* s);

// Shorthands used throughout the program.
void information(const QString& text, const QString& title = {});
void warning(const QString& text, const QString& title = {});
void error(const QString& text, const QString& title = {});
// Warning box with Yes/No; true for Yes.
bool askYesNo(const QString& text, const QString& title = {}, Answer defaultAnswer = Answer::Yes);
// Question box with Yes/No; true for Yes.
bool confirm(const QString& text, const QString& title = {}, Answer defaultAnswer = Answer::Yes);
// Warning box with Yes/Cancel; true for Yes.
bool askYesCancel(const QString& text, const QString& title = {}, Answer defaultAnswer = Answer::Yes);
// Box with OK/Cancel; true for OK.
bool askOkCancel(const QString& text, const QString& title = {}, Answer defaultAnswer = Answer::Ok);
// A question whose Yes deletes or replaces stored rows: its default is the
// answer that keeps them (No, or Cancel on a Yes/Cancel box), so an Enter
// pressed by habit never deletes. `kind` keeps the box's look. True for Yes.
bool askDeletion(const QString& text, Kind kind = Kind::Question, Buttons buttons = Buttons::YesNo,
                 const QString& title = {});

// A picker (a chooser of records) closed with nothing chosen: the operator's
// Esc, or no picker to be had. A field's check that opened one on its way
// tells by the count whether its lookup found nothing or was escaped.
void noteChoiceCancelled();
int choicesCancelled();

// A box shown from a window's activation handler. Closing a box activates
// the window again, so the same text is shown once and not again until the
// handler clears it (an activation that found nothing to say) or has
// another text to show.
class ActivationNotice {
public:
    void show(Kind kind, const QString& text);
    void clear() { last_.clear(); shown_ = false; }

private:
    QString last_;
    bool shown_ = false;
};

} // namespace msg
