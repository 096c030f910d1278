/*
 * Replaces the program's asker for as long as the object lives and answers each question from a
 * prepared queue. The overrides turn their arguments into a Question and pass it to next(), which
 * records it and takes the first answer left; each override then converts that answer to its own
 * result type. Instances nest through g_installed and m_previous, so they must be destroyed in the
 * reverse order of their construction.
 */
#include "support/ui/scriptedasker.h"

namespace Quilor::Test {

namespace {
Asker *g_installed = nullptr;
} // namespace

// The initializer reads g_installed before the body overwrites it; null means no scripted asker
// was there before.
ScriptedAsker::ScriptedAsker() : m_previous(g_installed)
{
    g_installed = this;
    setAsker(this);
}

ScriptedAsker::~ScriptedAsker()
{
    g_installed = m_previous;
    setAsker(m_previous);
}

QVariant ScriptedAsker::next(const Question &question)
{
    // Recorded before an answer is taken, so the index of a question equals the index its answer
    // had in the original script.
    questions.append(question);
    if (answers.isEmpty())
        qFatal("unexpected %s question: %s", qPrintable(question.kind), qPrintable(question.text));
    return answers.takeFirst().value;
}

MsgResult ScriptedAsker::ShowBox(const QString &html, MsgKind kind, MsgButtons buttons,
                                 bool showDoNotAsk, bool *doNotAsk)
{
    const QVariant answer = next({QStringLiteral("box"), html, buttons, kind});
    if (!answer.canConvert<MsgResult>())
        qFatal("message box answered with a %s: %s", answer.typeName(), qPrintable(html));
    const auto result = answer.value<MsgResult>();
    // The tick is reported only when the box offers it and the caller passed somewhere to store
    // it.
    if (showDoNotAsk && doNotAsk)
        *doNotAsk = doNotAskTicked;
    return result;
}

QStringList ScriptedAsker::OpenFiles(const FileDialogRequest &request)
{
    return next({QStringLiteral("open"), request.title, {}, MsgKind::Information, request.folder})
        .toStringList();
}

QString ScriptedAsker::SaveFile(const FileDialogRequest &request)
{
    return next({QStringLiteral("save"), request.title + u'|' + request.fileName}).toString();
}

QString ScriptedAsker::ChooseFolder(const QString &html, const QString &)
{
    return next({QStringLiteral("folder"), html}).toString();
}

bool ScriptedAsker::SaveModified(QList<SaveModifiedItem> &items)
{
    QStringList texts;
    for (const SaveModifiedItem &item : items)
        texts << item.html;
    const QVariant answer = next({QStringLiteral("saveModified"), texts.join(u'\n')});
    // A bool answers for the window as a whole and leaves the ticks of `items` as they came.
    if (answer.typeId() == QMetaType::Bool)
        return answer.toBool();
    const QVariantList ticks = answer.toList();
    // Items beyond the end of the list keep their state: with three items and one tick, only
    // items[0] changes.
    for (qsizetype i = 0; i < items.size() && i < ticks.size(); ++i)
        items[i].checked = ticks[i].toBool();
    return true;
}

RecoveryChoice ScriptedAsker::RecoverUnsaved(const QList<RecoverableText> &texts)
{
    QStringList names;
    for (const RecoverableText &text : texts)
        names << text.name;
    const QVariant answer = next({QStringLiteral("recover"), names.join(u'\n')});
    if (!answer.canConvert<RecoveryChoice>())
        qFatal("recovery window answered with a %s", answer.typeName());
    return answer.value<RecoveryChoice>();
}

} // namespace Quilor::Test
