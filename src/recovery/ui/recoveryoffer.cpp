#include "recovery/ui/recoveryoffer.h"

#include "editor/ui/editcontrol.h"
#include "editor/ui/editor.h"
#include "editor/ui/editortabs.h"
#include "project/project.h"
#include "recovery/orphanedentries.h"
#include "recovery/ui/journalkeeper.h"
#include "shell/filenames.h"
#include "shell/ui/asker.h"

#include <QFileInfo>

namespace Quilor {

namespace {

void reportDamaged(const QList<DamagedEntry> &damaged)
{
    QString lines;
    for (const DamagedEntry &entry : damaged) {
        const QString name = entry.KeptAs.isEmpty() ? entry.File : entry.KeptAs;
        lines += QStringLiteral("<br>") + name.toHtmlEscaped() + QStringLiteral(": ") +
                 entry.Problem.toHtmlEscaped();
    }
    asker().ShowBox(QStringLiteral("These recovery entries are damaged; they were kept aside "
                                   "and are not offered:") +
                        lines,
                    MsgKind::Warning, MsgButton::Ok);
}

// Shows the window until the user has decided; Discard counts only once confirmed.
RecoveryChoice askWhatToDo(const QList<OrphanedEntry> &entries)
{
    QList<RecoverableText> texts;
    for (const OrphanedEntry &entry : entries)
        texts.append({entry.Entry.Name, entry.Entry.Changed});
    const QString count = entries.size() == 1 ? QStringLiteral("1 file")
                                              : QStringLiteral("%1 files").arg(entries.size());
    for (;;) {
        const RecoveryChoice choice = asker().RecoverUnsaved(texts);
        if (choice != RecoveryChoice::Discard)
            return choice;
        if (asker().ShowBox(QStringLiteral("Discard the unsaved changes to ") + count +
                                QStringLiteral("? They cannot be recovered afterwards."),
                            MsgKind::Confirmation,
                            MsgButton::Yes | MsgButton::No) == MsgResult::Yes)
            return choice;
    }
}

void openProjectFirst(const QList<OrphanedEntry> &entries, const TProject &project,
                      const RecoveryServices &services)
{
    if (project.IsOpen || !services.lastProject || !services.openProject)
        return;
    const QString last = services.lastProject();
    if (last.isEmpty())
        return;
    for (const OrphanedEntry &entry : entries) {
        // The project opened is the one the user had, never a path the entry names.
        if (!entry.Entry.Project.isEmpty() &&
            SameFileName(entry.Entry.Project, QFileInfo(last).absoluteFilePath())) {
            services.openProject(last);
            return;
        }
    }
}

TEditor *editorFor(EditorTabs &tabs, const QString &name)
{
    if (IsUnnamedEntryName(name)) {
        tabs.NewSourceExecute();
        return tabs.ActiveEditor();
    }
    if (QFileInfo::exists(name)) {
        const TProject &project = tabs.Project();
        if (project.IsOpen && project.IndexOfFile(name) >= 0)
            tabs.ShowFile(name);
        else
            tabs.OpenFileByPath(name);
        return tabs.FindEditor(name);
    }
    // Gone since: the text is what is left of it, saved to its old place on request.
    TEditor *editor = TEditor::Init(tabs, false, FileNamePart(name), name, false);
    if (editor) {
        editor->IsNew = false;
        editor->FullPath = name;
    }
    return editor;
}

bool recover(EditorTabs &tabs, const JournalEntry &entry)
{
    TEditor *editor = editorFor(tabs, entry.Name);
    if (!editor)
        return false;
    EditControl &edit = *editor->Edit;
    edit.SetFormat(entry.Format);
    // One undo step: Undo shows the file as it is on disk.
    edit.ReplaceIndexRange(0, edit.Text().size(), QString::fromUtf8(entry.Text));
    // The file as the text last knew it. The stamp matches none, so the change monitor compares
    // the bytes on disk with it at its next look and asks before a newer file is overwritten.
    const FileSnapshot basedOn = entry.BasedOn.isEmpty()
                                     ? FileSnapshot{}
                                     : FileSnapshot{{true, -1, -1, true}, entry.BasedOn};
    editor->FileTime = basedOn;
    editor->KnownFile = basedOn;
    editor->SetModified(true);
    tabs.EnableSaveActions(editor);
    return true;
}

} // namespace

void OfferRecovery(const QString &root, EditorTabs &tabs, JournalKeeper &keeper,
                   const RecoveryServices &services)
{
    OrphanedEntries found = FindOrphanedEntries(root);
    if (!found.Damaged.isEmpty())
        reportDamaged(found.Damaged);
    if (found.Entries.isEmpty())
        return;
    switch (askWhatToDo(found.Entries)) {
    case RecoveryChoice::Later:
        return;
    case RecoveryChoice::Discard:
        found.RemoveAll();
        return;
    case RecoveryChoice::Recover:
        break;
    }
    openProjectFirst(found.Entries, tabs.Project(), services);
    QList<OrphanedEntry> recovered;
    for (const OrphanedEntry &entry : std::as_const(found.Entries)) {
        if (recover(tabs, entry.Entry))
            recovered << entry;
    }
    // The old entries go only once the texts are safe in this Quilor's journal.
    keeper.WriteNow();
    found.Remove(recovered);
}

} // namespace Quilor
