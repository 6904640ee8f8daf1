/*
 * Creates, edits, removes and exports stickies, with AppModel as the way to the store, undo,
 * toasts and the desk. The functions that create a sticky fill in a NewSticky and end in
 * createSticky, which inserts it, places it on a screen and announces it to the desk; removals end
 * in removeSticky. Content edits run either as a named undo step or with undo off, then schedule a
 * save. Actions that run later from a toast keep a guarded model pointer and an identifier, and
 * look the sticky up again. The desk, screens, alerts and undo manager may be absent and are
 * tested before use.
 */
#include "Model/StickyOps.h"

#include "AtomicFile.h"
#include "Checklist.h"
#include "Identifier.h"
#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Model/InkRenderer.h"
#include "Model/NoteFiles.h"
#include "Model/OnboardingService.h"
#include "Model/PadOps.h"
#include "Model/SavePanelService.h"
#include "Model/StickyText.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/KeepOnScreen.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QBuffer>
#include <QColor>
#include <QFileInfo>
#include <QPointer>

namespace {

constexpr QSizeF defaultStickySize(236, 160);

// Gives a list sticky created without items one blank row, with its own identifier, so the list is
// never empty at the start.
CheckItem emptyRow()
{
    CheckItem row;
    row.id = newIdentifier();
    return row;
}

} // namespace

StickyOps::StickyOps(AppModel& model, DeskOps& desk, PadOps& pads) : m_model(model), m_desk(desk), m_pads(pads) {}

// Tries the requested screen, then the main one, then the first in the list. None comes back when
// there is no screen service or it lists no screens; placeNewSticky then stores no frame.
std::optional<Screens::Screen> StickyOps::screenFor(const std::optional<Screens::Screen>& requested) const
{
    if (requested)
        return requested;
    if (!m_model.screens())
        return std::nullopt;
    if (auto main = m_model.screens()->mainScreen())
        return main;
    const QList<Screens::Screen> all = m_model.screens()->screens();
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

Sticky* StickyOps::addSticky(const NewSticky& request)
{
    return createSticky(request, true, {});
}

Sticky* StickyOps::addStickyWithoutUndo(const NewSticky& request)
{
    UndoManager* manager = m_model.undoManager();
    if (manager)
        manager->disableUndoRegistration();
    Sticky* sticky = createSticky(request, false, {});
    // Has to run before undo registration is switched on again, so that changes still pending from
    // the insertion are handled while nothing is being recorded.
    m_model.context().processPendingChanges();
    if (manager)
        manager->enableUndoRegistration();
    return sticky;
}

// `fill` runs on the inserted sticky inside the same step as the insertion, so undo takes back
// both together. With `undoable` false the same work runs outside undo.
Sticky* StickyOps::createSticky(const NewSticky& request, bool undoable, const std::function<void(Sticky&)>& fill)
{
    // The requested colour wins, then the stored default; lemon is the last resort when the stored
    // text names no colour.
    const PaperColor color = request.color
        ? *request.color
        : paperColorFromRaw(m_model.prefs().stringValue(QStringLiteral("defaultColor"))).value_or(PaperColor::lemon);
    auto made = std::make_unique<Sticky>(request.kind, color);
    // Refers to the object `made` still owns. Once the insertion has moved `made` away, the
    // pointer that insert() returns is used instead.
    Sticky& fresh = *made;
    fresh.setFloat(request.isFloat.value_or(m_model.prefs().boolValue(QStringLiteral("defaultFloat"))));
    fresh.setSize(request.size.value_or(defaultStickySize));
    if (request.kind == StickyKind::text)
        fresh.setAttributedText(stickyRichText(request.text));
    fresh.setListTitle(request.title);
    if (request.kind == StickyKind::list)
        fresh.setItems(request.items.isEmpty() ? QList<CheckItem>{emptyRow()} : request.items);
    fresh.setNoteUUID(request.noteUUID);
    fresh.setDue(request.due);
    // A given level wins, a due time without one gets the banner level, and with neither the level
    // is left untouched.
    if (request.level)
        fresh.setLevelRaw(rawValue(*request.level));
    else if (request.due)
        fresh.setLevelRaw(rawValue(AlertLevel::banner));
    fresh.setRepeatRule(request.repeatRule);
    fresh.setEarly(request.early);
    if (request.timerMinutes) {
        // A timer of 3 minutes gets a total of 180 seconds and ends 180 seconds from now.
        const qint64 seconds = *request.timerMinutes * 60;
        fresh.setTimerTotal(double(seconds));
        fresh.setTimerEnd(Clock::now().addSecs(seconds));
    }
    fresh.setTag(request.tag);
    fresh.setMeet(request.meet);
    fresh.setMeetURL(request.meetURL);
    fresh.setPlanDay(request.planDay);

    // A pad that has been deleted counts as no pad, and the sticky then stands on its own.
    Pad* pad = request.pad && !request.pad->isDeleted() ? request.pad : nullptr;
    Sticky* sticky = nullptr;
    // May run only once, because it moves the new sticky into the store.
    const auto insert = [&] {
        sticky = m_model.context().insert(std::move(made));
        if (pad) {
            // Makes room at the top before the new sheet joins the pad, so it isn't shifted
            // itself: sheets 0, 1, 2 become 1, 2, 3 and the new one takes 0.
            for (Sticky* sheet : m_model.sheets(*pad))
                sheet->setPadOrder(sheet->padOrder() + 1);
            sticky->setPadUUID(pad->uuid());
            sticky->setPadOrder(0);
        }
        if (fill)
            fill(*sticky);
    };
    if (undoable)
        m_model.undoStep(QStringLiteral("New Sticky"), insert);
    else
        m_model.withoutUndo(insert);

    // The position goes into the device state and not into the undo step above.
    placeNewSticky(*sticky, request);
    // A pad is listed in the set under its own identifier, so a new sheet adds the pad and not
    // itself.
    m_desk.addToActiveSet(pad ? pad->uuid() : sticky->uuid());
    m_model.deskChanged();
    const QUuid id = sticky->uuid();
    if (m_model.desk())
        m_model.desk()->animateIn(id);
    if (!request.quiet) {
        // Undoing here is a new step that deletes the sticky, so it works after other changes too.
        m_model.showToast(QStringLiteral("Stuck to desktop"), QStringLiteral("Undo"),
            [model = QPointer<AppModel>(&m_model), id] {
                if (!model)
                    return;
                if (Sticky* made = model->liveSticky(id))
                    model->stickyOps().deleteSticky(*made, false);
            });
    }
    return sticky;
}

void StickyOps::placeNewSticky(Sticky& sticky, const NewSticky& request)
{
    const std::optional<Screens::Screen> screen = screenFor(request.screen);
    const QSizeF size = sticky.size();
    m_model.updateDevice([&](DeviceState& device) {
        // Stays within 0 to 4 even if the count is negative: -1 % 5 is -1 in C++, and adding 5
        // makes it 4. Five stickies step down and to the right, then the sixth starts over at the
        // first place; step 3 gives (482, 180).
        const qint64 step = ((device.newCount % 5) + 5) % 5;
        const QPointF at = request.at.value_or(QPointF(380 + 34 * step, 90 + 30 * step));
        // Counts up for a requested point as well, so the next sticky without one moves on a step.
        device.newCount += 1;
        if (screen) {
            // Stored coordinates grow upward: the visible frame's top edge is its bottom().
            const QRectF visible = screen->visibleFrame;
            // Turns an offset from the top into an upward coordinate of the lower edge. With the
            // top edge at 900, an offset of 90 and a height of 160, the result is 650, and the
            // sticky reaches up to 810.
            const QRectF wanted(visible.left() + at.x(), visible.bottom() - at.y() - size.height(), size.width(),
                size.height());
            QRectF kept = m_model.screens() ? keepOnScreen(wanted, screen, *m_model.screens())
                                            : keepOnScreen(wanted, QList<QRectF>{visible}, visible);
            // A pad's new sheet goes where its pad is.
            if (!request.pad && !request.keepPlace)
                kept = m_desk.clearPlaceFor(sticky.uuid(), kept, visible, device);
            device.frames.insert(sticky.uuid(), StoredFrame::from(kept, screen->displayUUID));
        }
        // Raised before use, so the new sticky gets a higher number than any this counter gave out
        // before.
        device.zCounter += 1;
        device.z.insert(sticky.uuid(), device.zCounter);
    });
}

// Copies look and content, but no due time, repeat rule, timer, tag or plan day. The pad isn't
// passed on either, so the copy of a sheet stands on its own.
void StickyOps::duplicate(Sticky& source)
{
    if (source.isDeleted())
        return;
    NewSticky request;
    request.kind = source.kind();
    request.color = source.color();
    request.title = source.listTitle();
    request.size = source.size();
    request.noteUUID = source.noteUUID();
    request.isFloat = source.isFloat();
    request.quiet = true;
    for (const CheckItem& item : source.items()) {
        CheckItem copy;
        // Rows get new identifiers, so a row of the copy is never taken for the one it came from.
        copy.id = newIdentifier();
        copy.text = item.text;
        copy.done = item.done;
        copy.indent = item.indent;
        request.items.append(copy);
    }
    const auto frame = m_model.device().frames.constFind(source.uuid());
    if (frame != m_model.device().frames.constEnd() && m_model.screens()) {
        std::optional<Screens::Screen> screen;
        if (frame->display)
            screen = m_model.screens()->forDisplayUUID(frame->display);
        // Falls back to the main screen when the frame names no display or that display isn't
        // found.
        if (!screen)
            screen = m_model.screens()->mainScreen();
        if (screen) {
            const QRectF visible = screen->visibleFrame;
            request.screen = screen;
            // The reverse of the sum in placeNewSticky, plus 24 each way. A source at x 380 and y
            // 650, 160 tall, under a top edge of 900 and with a left edge of 0, lies at (380, 90),
            // so the copy goes to (404, 114).
            request.at = QPointF(frame->x - visible.left() + 24, visible.bottom() - (frame->y + frame->h) + 24);
            request.keepPlace = true;
        }
    }
    // The body is written inside the copy's own step, so undoing it never leaves a blank copy.
    const StickyKind kind = source.kind();
    const std::optional<QByteArray> richText = source.richText();
    const QString plainText = source.plainText();
    const std::optional<QByteArray> strokes = source.strokesData();
    const quint32 ink = source.inkRaw();
    Sticky* copy = createSticky(request, true, [&](Sticky& made) {
        if (kind == StickyKind::text) {
            // Replaces the empty text createSticky has set, since the request carries no text of
            // its own.
            made.setRichText(richText);
            made.setPlainText(plainText);
        } else if (kind == StickyKind::draw) {
            made.setStrokesData(strokes);
            made.setInkRaw(ink);
        }
    });
    const QUuid id = copy->uuid();
    m_model.showToast(QStringLiteral("Duplicated"), QStringLiteral("Undo"), [model = QPointer<AppModel>(&m_model), id] {
        if (!model)
            return;
        if (Sticky* made = model->liveSticky(id))
            model->stickyOps().deleteSticky(*made, false);
    });
}

// `toastText` needs a %1 for the title; an empty one means no toast. A sticky already deleted is
// left alone.
void StickyOps::removeSticky(Sticky& sticky, const QString& actionName, const QString& toastText)
{
    if (sticky.isDeleted())
        return;
    // Title and pad are read while the sticky is still in the store; after the removal they could
    // no longer be looked up through it.
    const QString title = m_model.displayTitle(sticky);
    Pad* pad = m_model.pad(sticky.padUUID());
    const quint64 step = m_model.undoStep(actionName, [&] {
        m_model.context().remove(&sticky);
        // Runs after the removal, when the pad has one sheet less, and inside the same step, so a
        // single undo brings back sheet and pad together.
        if (pad)
            m_model.settlePad(*pad);
    });
    m_model.deskChanged();
    if (!toastText.isEmpty())
        m_model.showToast(toastText.arg(title), QStringLiteral("Undo"), m_model.undoStepAction(step));
}

// Without a toast this is also what the Undo button of a newly made or duplicated sticky calls.
void StickyOps::deleteSticky(Sticky& sticky, bool toast)
{
    removeSticky(sticky, QStringLiteral("Delete Sticky"), toast ? QStringLiteral("Deleted “%1”") : QString());
}

void StickyOps::peelOff(Sticky& sticky)
{
    removeSticky(sticky, QStringLiteral("Peel Off"), QStringLiteral("Peeled off “%1”"));
}

void StickyOps::setItems(Sticky& sticky, const QList<CheckItem>& items, const QString& actionName)
{
    m_model.undoStep(actionName, [&] { sticky.setItems(items); });
    m_model.scheduleSave();
    // Plan rows carry alert times.
    if (sticky.planDay() && m_model.alerts())
        m_model.alerts()->scheduleReschedule();
}

// Changes a copy of the rows and writes it back as one step. An index outside the list is ignored.
void StickyOps::toggleItem(Sticky& sticky, qsizetype index)
{
    QList<CheckItem> rows = sticky.items();
    if (index < 0 || index >= rows.size())
        return;
    // Ticks the row in place. The result, when there is one, is the index of the row whose
    // subtasks are now all finished, and the toast below shows its text.
    const std::optional<int> completed = Checklist::toggle(rows, int(index));
    setItems(sticky, rows, QStringLiteral("Tick"));
    if (completed)
        m_model.showToast(QStringLiteral("“%1” done — all subtasks finished").arg(rows.at(*completed).text));
    // Looks at the rows after the tick. One tick can finish a group and the whole list, in which
    // case both toasts are requested, this one second.
    if (Checklist::allDone(rows) && sticky.kind() == StickyKind::list) {
        const QUuid id = sticky.uuid();
        m_model.showToast(QStringLiteral("All done — peel it off?"), QStringLiteral("Peel off"),
            [model = QPointer<AppModel>(&m_model), id] {
                if (!model || !model->desk() || !model->liveSticky(id))
                    return;
                // The desk gets the removal as a callback. The sticky may go away before that
                // runs, so it is looked up once more inside. Without a desk the button does
                // nothing.
                model->desk()->peelOff(id, [model, id] {
                    if (!model)
                        return;
                    if (Sticky* done = model->liveSticky(id))
                        model->stickyOps().peelOff(*done);
                });
            });
    }
}

void StickyOps::setColor(Sticky& sticky, PaperColor color)
{
    m_model.undoStep(QStringLiteral("Change Color"), [&] { sticky.setColor(color); });
    m_model.scheduleSave();
}

void StickyOps::toggleFloat(Sticky& sticky)
{
    // Read before the change, because the step is named after the state it leads to: a floating
    // sticky gets "Stay on Desktop".
    const bool floated = sticky.isFloat();
    m_model.undoStep(floated ? QStringLiteral("Stay on Desktop") : QStringLiteral("Float Above Windows"),
        [&] { sticky.setFloat(!floated); });
    if (m_model.desk())
        m_model.desk()->syncPanels(false);
    m_model.scheduleSave();
    m_model.showToast(sticky.isFloat() ? QStringLiteral("Floating above windows")
                                       : QStringLiteral("On the desktop layer — behind your windows"));
}

void StickyOps::toggleCollapsed(Sticky& sticky)
{
    // A sheet has no collapsed state of its own to switch here: the whole pad folds or unfolds
    // instead.
    if (Pad* pad = m_model.pad(sticky.padUUID())) {
        m_pads.setPadCollapsed(*pad, !pad->collapsed());
        return;
    }
    m_model.undoStep(QStringLiteral("Collapse"), [&] { sticky.setCollapsed(!sticky.collapsed()); });
    if (m_model.desk())
        m_model.desk()->syncPanels(false);
    m_model.scheduleSave();
}

void StickyOps::resizeSticky(Sticky& sticky, double width, double height)
{
    // Stops a report of the size already stored from causing another sync and save.
    if (width == sticky.width() && height == sticky.height())
        return;
    m_model.withoutUndo([&] {
        sticky.setWidth(width);
        sticky.setHeight(height);
    });
    if (m_model.desk())
        m_model.desk()->syncPanels(false);
    m_model.scheduleSave();
}

// Text edits make no undo step in the model's undo manager; the write only schedules a save.
void StickyOps::storeRichText(Sticky& sticky, const RichText& text)
{
    m_model.withoutUndo([&] { sticky.setAttributedText(text); });
    m_model.scheduleSave();
}

void StickyOps::addSheet(Pad& pad)
{
    NewSticky request;
    request.pad = &pad;
    request.quiet = true;
    const QList<Sticky*> list = m_model.sheets(pad);
    // The new sheet goes on top, so it takes the colour and size of the present top sheet. An
    // empty pad leaves both to the defaults.
    if (!list.isEmpty()) {
        request.color = list.first()->color();
        request.size = list.first()->size();
    }
    Sticky* created = addSticky(request);
    if (m_model.desk() && created)
        m_model.desk()->focus(created->uuid());
}

void StickyOps::createNewSticky(const std::optional<QPointF>& at, const std::optional<Screens::Screen>& screen)
{
    NewSticky request;
    request.at = at;
    request.screen = screen;
    request.quiet = true;
    Sticky* sticky = addSticky(request);
    if (m_model.desk())
        m_model.desk()->focus(sticky->uuid());
}

void StickyOps::createNewChecklist(const std::optional<QPointF>& at)
{
    CheckItem row;
    row.id = newIdentifier();
    NewSticky request;
    request.kind = StickyKind::list;
    request.color = PaperColor::mint;
    request.title = QStringLiteral("Checklist");
    request.items = {row};
    request.size = QSizeF(236, 170);
    request.at = at;
    request.quiet = true;
    Sticky* sticky = addSticky(request);
    if (m_model.desk())
        m_model.desk()->focus(sticky->uuid());
}

// Leaves the focus where it is, unlike the text sticky and the checklist above.
void StickyOps::createNewSketch(const std::optional<QPointF>& at)
{
    NewSticky request;
    request.kind = StickyKind::draw;
    request.color = PaperColor::lilac;
    request.size = QSizeF(220, 190);
    request.at = at;
    request.quiet = true;
    addSticky(request);
}

void StickyOps::createNewPad(const std::optional<QPointF>& at)
{
    NewSticky request;
    request.size = QSizeF(236, 140);
    // The pad's name tab sits above its top sheet, so the pad itself starts at the point.
    if (at)
        request.at = *at + QPointF(0, 34);
    request.quiet = true;
    Sticky* sheet = addSticky(request);
    // The sheet is first created as a loose sticky and then wrapped, so the pad starts with
    // exactly one sheet.
    m_pads.makePad({sheet}, QStringLiteral("Untitled pad"), std::nullopt);
}

namespace {

// Where a pinned note's sticky goes: this far left of the main screen's right edge, 60 pt down.
constexpr double pinLeftOfRightEdge = 560;
constexpr double pinBelowTop = 60;

} // namespace

void StickyOps::pinNoteToDesktop(Note& note)
{
    const QUuid id = note.uuid();
    // A note is shown by one sticky at most through this path: if one exists it is brought
    // forward, or its whole pad when it is a sheet, and nothing is created.
    for (Sticky* shown : std::as_const(m_model.stickies())) {
        if (shown->noteUUID() != id)
            continue;
        if (m_model.desk())
            m_model.desk()->bringToFront(shown->padUUID().value_or(shown->uuid()));
        m_model.showToast(QStringLiteral("Already on your desktop"));
        return;
    }

    // Earlier edits still pending are dealt with first, so they don't get mixed up with the write
    // that undo is switched off for.
    m_model.context().processPendingChanges();
    // The flag is set outside undo, so the toast's Undo takes back the sticky but not the flag.
    m_model.withoutUndo([&] { note.setPinned(true); });
    if (m_model.onboarding())
        m_model.onboarding()->tick(2);

    NewSticky request;
    request.kind = StickyKind::linked;
    request.color = PaperColor::sky;
    request.size = QSizeF(248, 236);
    if (m_model.screens()) {
        // On a visible frame 1440 wide the sticky starts at 880. Without a main screen no point is
        // set, and placeNewSticky picks the next of its five places.
        if (const std::optional<Screens::Screen> main = m_model.screens()->mainScreen())
            request.at = QPointF(main->visibleFrame.width() - pinLeftOfRightEdge, pinBelowTop);
    }
    request.noteUUID = id;
    request.quiet = true;
    addSticky(request);
    // Must directly follow addSticky, so that the number read is that of its step. Anything
    // recorded in between would tie the Undo button to the wrong step.
    const quint64 step = m_model.undoManager() ? m_model.undoManager()->undoSerial() : 0;

    const QString title = note.title().isEmpty() ? QStringLiteral("Untitled") : note.title();
    m_model.showToast(QStringLiteral("Pinned “%1” — ticks stay in sync both ways").arg(title),
        QStringLiteral("Undo"), m_model.undoStepAction(step));
}

QList<StickyOps::LinkedTodo> StickyOps::linkedTodos(const Sticky& sticky) const
{
    QList<LinkedTodo> rows;
    const Note* shown = m_model.note(sticky.noteUUID());
    if (!shown)
        return rows;
    const QList<BlockData> blocks = shown->blocks();
    for (int i = 0; i < blocks.size(); ++i) {
        // The index counts all blocks of the note and not just the to-dos, so it still finds the
        // block in the note: for heading, to-do, quote, to-do the rows carry 1 and 3. A missing
        // note gives an empty list.
        if (blocks[i].kind == BlockKind::todo)
            rows.push_back(LinkedTodo{i, blocks[i]});
    }
    return rows;
}

void StickyOps::remindTomorrow(Note& note)
{
    // The calendar moves a 9:00 that a clock change skips to the next valid time, and takes
    // the first of a repeated one.
    const QDateTime due = m_model.calendar().settingTime(m_model.calendar().addDays(Clock::now(), 1), 9, 0, 0);

    NewSticky request;
    request.kind = StickyKind::text;
    request.color = PaperColor::sky;
    request.text = QStringLiteral("[[") + note.title() + QStringLiteral("]]");
    request.title = note.title().isEmpty() ? QStringLiteral("Untitled") : note.title();
    // No level is set beside the due time, so createSticky gives the sticky the banner level.
    request.due = due;
    request.quiet = true;
    addSticky(request);
    const quint64 step = m_model.undoManager() ? m_model.undoManager()->undoSerial() : 0;

    // createSticky makes no call to the alerts itself, so the new due time is announced here.
    if (m_model.alerts())
        m_model.alerts()->scheduleReschedule();
    m_model.showToast(QStringLiteral("Reminder set · Tomorrow ")
            + Shorthand::time(due, m_model.calendar(), m_model.calendar().locale()),
        QStringLiteral("Undo"), m_model.undoStepAction(step));
}

QByteArray StickyOps::sketchPNG(Sticky& sticky)
{
    // Uses the frame the desk reports for the sticky; without a desk the default sticky size
    // stands in.
    const QSizeF size = m_model.desk() ? m_model.desk()->stickyFrame(sticky).size() : QSizeF(236, 160);
    // The paper's light tint whatever the appearance.
    const QColor paper(QRgb(paperTones(sticky.color()).paper));
    const QImage image = InkRenderer::render(sticky.strokes(), size, paper, 2);
    if (image.isNull())
        return {};
    // An empty result is the one sign of failure, whether drawing or encoding went wrong, and
    // exportSketchPNG tests for it.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return data;
}

QString StickyOps::sketchFileName(const Sticky& sticky) const
{
    const QString title = m_model.displayTitle(sticky);
    // The extension is added after the title has been turned into a base name, so that conversion
    // never touches it.
    return NoteFiles::baseName(title.isEmpty() ? QStringLiteral("Sketch") : title) + QStringLiteral(".png");
}

void StickyOps::exportSketchPNG(Sticky& sticky)
{
    // Drawn before the dialog opens, so a failure is reported without asking for a file name
    // first. Cancelling later ends without a message.
    const QByteArray png = sketchPNG(sticky);
    if (png.isEmpty()) {
        m_model.showToast(QStringLiteral("Couldn't render the sketch"));
        return;
    }
    if (!m_savePanel)
        return;
    const std::optional<QString> path =
        m_savePanel->chooseSaveFile(sketchFileName(sticky), QStringLiteral("PNG image (*.png)"));
    if (!path || path->isEmpty())
        return;
    // The save panel has already asked before replacing a file.
    QString error;
    if (!AtomicFile::replace(*path, png, &error)) {
        m_model.showToast(QStringLiteral("Couldn't save: ") + error);
        return;
    }
    m_model.showToast(QStringLiteral("Exported ") + QFileInfo(*path).fileName());
}
