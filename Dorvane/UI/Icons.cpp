/*
 * Draws a named symbol from the first source that can supply it: a glyph of the icon font, an icon
 * of the desktop theme, or a simple stroked shape. paint() goes through these in turn, and glyph()
 * and themeIconName() both look the name up in one table through find(). Costly work is done once
 * and kept in function statics: the sorted index, the font's family name and the fonts by pixel
 * size. The first use may therefore load the font, which needs the application object to exist.
 */
#include "Icons.h"

#include <QFontDatabase>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Icons {
namespace {

// One row of the table. Both strings are read as Latin-1, so they must stay within it, and a
// symbol should have a single row, since a look-up returns just one.
struct Entry {
    const char* symbol;
    char32_t glyph;      // code point in Material Icons (its name in the comment)
    const char* themeIcon; // freedesktop name, or empty
};

// clang-format off
constexpr Entry kTable[] = {
    {"alarm", 0xe855, "appointment-soon"},                              // alarm
    {"archivebox", 0xe149, ""},                                         // archive
    {"arrow.counterclockwise", 0xe042, "view-refresh"},                 // replay
    {"arrow.down", 0xe5db, "go-down"},                                  // arrow_downward
    {"arrow.triangle.2.circlepath", 0xe627, "view-refresh"},            // sync
    {"arrow.turn.down.right", 0xe5da, "go-next"},                       // subdirectory_arrow_right
    {"arrow.up", 0xe5d8, "go-up"},                                      // arrow_upward
    {"arrow.up.left.and.arrow.down.right", 0xf1ce, "view-fullscreen"},  // open_in_full
    {"arrow.up.right", 0xf1e1, ""},                                     // north_east
    {"arrow.up.right.square", 0xe89e, ""},                              // open_in_new
    {"arrow.uturn.backward", 0xe166, "edit-undo"},                      // undo
    {"arrow.uturn.forward", 0xe15a, "edit-redo"},                       // redo
    {"bell", 0xe7f5, ""},                                               // notifications_none
    {"bell.badge", 0xe7f7, ""},                                         // notifications_active
    {"calendar", 0xe935, "x-office-calendar"},                          // calendar_today
    {"calendar.badge.exclamationmark", 0xe615, "x-office-calendar"},    // event_busy
    {"calendar.badge.plus", 0xe742, "appointment-new"},                 // edit_calendar
    {"checkmark", 0xe5ca, ""},                                          // check
    {"checkmark.circle", 0xe92d, ""},                                   // check_circle_outline
    {"checkmark.circle.fill", 0xe86c, ""},                              // check_circle
    {"checkmark.square", 0xe834, ""},                                   // check_box
    {"checklist", 0xe6b1, ""},                                          // checklist
    {"chevron.down", 0xe5cf, "go-down"},                                // expand_more
    {"chevron.left", 0xe5cb, "go-previous"},                            // chevron_left
    {"chevron.right", 0xe5cc, "go-next"},                               // chevron_right
    {"chevron.up", 0xe5ce, "go-up"},                                    // expand_less
    {"circle", 0xe836, ""},                                             // radio_button_unchecked
    {"circle.fill", 0xef4a, ""},                                        // circle
    {"circle.lefthalf.filled", 0xeb37, ""},                             // contrast
    {"clock", 0xe8b5, ""},                                              // schedule
    {"clock.arrow.circlepath", 0xe889, "document-open-recent"},         // history
    {"command", 0xeae7, "input-keyboard"},                              // keyboard_command_key
    {"display", 0xe30c, "video-display"},                               // desktop_windows
    {"doc.badge.plus", 0xe89c, "document-new"},                         // note_add
    {"doc.text", 0xe873, "text-x-generic"},                             // description
    {"ellipsis", 0xe5d3, ""},                                           // more_horiz
    {"eraser", 0xf0ff, ""},                                             // cleaning_services
    {"exclamationmark.2", 0xe645, ""},                                  // priority_high
    {"exclamationmark.triangle", 0xf083, "dialog-warning"},             // warning_amber
    {"eye", 0xe8f4, ""},                                                // visibility
    {"eye.slash", 0xe8f5, ""},                                          // visibility_off
    {"eye.slash.fill", 0xe8f5, ""},                                     // visibility_off
    {"flag", 0xe153, ""},                                               // flag
    {"folder.badge.plus", 0xe2cc, "folder-new"},                        // create_new_folder
    {"gearshape", 0xe8b8, "preferences-system"},                       // settings
    {"highlighter", 0xe3ae, ""},                                        // brush
    {"hourglass", 0xe88b, ""},                                          // hourglass_empty
    {"info.circle", 0xe88f, "help-about"},                              // info_outline
    {"internaldrive", 0xe1db, "drive-harddisk"},                        // storage
    {"keyboard", 0xe312, "input-keyboard"},                             // keyboard
    {"light.beacon.max", 0xe004, ""},                                   // notification_important
    {"lightbulb", 0xe0f0, ""},                                          // lightbulb
    {"line.3.horizontal", 0xe5d2, "open-menu"},                         // menu
    {"link", 0xe157, "insert-link"},                                    // link
    {"list.bullet.indent", 0xe23e, "format-indent-more"},               // format_indent_increase
    {"lock", 0xe899, "system-lock-screen"},                             // lock_outline
    {"lock.fill", 0xe897, "system-lock-screen"},                        // lock
    {"lock.open", 0xe898, ""},                                          // lock_open
    {"macwindow", 0xe069, "window-new"},                                // web_asset
    {"magnifyingglass", 0xe8b6, "edit-find"},                           // search
    {"minus", 0xe15b, "list-remove"},                                   // remove
    {"minus.circle", 0xe15d, ""},                                       // remove_circle_outline
    {"moon", 0xe51c, ""},                                               // dark_mode
    {"note.text", 0xf1fc, ""},                                          // sticky_note_2
    {"number", 0xe9ef, ""},                                             // tag
    {"pencil", 0xe3c9, ""},                                             // edit
    {"pencil.tip", 0xe746, ""},                                         // draw
    {"pin", 0xf10d, ""},                                                // push_pin
    {"pin.fill", 0xf10d, ""},                                           // push_pin
    {"pin.slash", 0xe0c7, ""},                                          // location_off
    {"plus", 0xe145, "list-add"},                                       // add
    {"plus.square.on.square", 0xe39d, "edit-copy"},                     // add_to_photos
    {"power", 0xe8ac, "system-shutdown"},                               // power_settings_new
    {"questionmark.circle", 0xe8fd, "help-contents"},                   // help_outline
    {"rectangle.3.group", 0xe871, ""},                                  // dashboard
    {"rectangle.on.rectangle.slash", 0xe53c, ""},                       // layers_clear
    {"rectangle.split.3x1", 0xe8f3, ""},                                // view_week
    {"repeat", 0xe040, "media-playlist-repeat"},                        // repeat
    {"sparkles", 0xe65f, ""},                                           // auto_awesome
    {"square.and.arrow.down", 0xf090, "document-save"},                 // download
    {"square.and.arrow.up", 0xe6b8, "document-send"},                   // ios_share
    {"square.and.pencil", 0xe745, ""},                                  // edit_note
    {"square.grid.2x2", 0xe9b0, ""},                                    // grid_view
    {"square.stack", 0xe3e0, ""},                                       // filter_none
    {"square.stack.3d.up", 0xe53b, ""},                                 // layers
    {"square.stack.badge.plus", 0xe02e, ""},                            // library_add
    {"sun.horizon", 0xe1c6, ""},                                        // wb_twilight
    {"sun.max", 0xe430, "weather-clear"},                               // wb_sunny
    {"sunrise", 0xe1c6, ""},                                            // wb_twilight
    {"sunset", 0xea46, ""},                                             // nights_stay
    {"tablecells", 0xe265, "x-office-spreadsheet"},                     // table_chart
    {"text.quote", 0xe244, ""},                                         // format_quote
    {"textformat", 0xe262, ""},                                         // text_fields
    {"textformat.size", 0xe245, ""},                                    // format_size
    {"textformat.size.larger", 0xe264, ""},                             // title
    {"timer", 0xe425, ""},                                              // timer
    {"timer.circle", 0xe425, ""},                                       // timer
    {"touchid", 0xf042, "dialog-password"},                             // password
    {"trash", 0xe872, "edit-delete"},                                   // delete
    {"video", 0xe04b, "camera-video"},                                  // videocam
    {"widget.small.badge.plus", 0xe1bd, ""},                            // widgets
    {"xmark", 0xe5cd, "window-close"},                                  // close
    {"xmark.circle.fill", 0xe5c9, ""},                                  // cancel
};
// clang-format on

const Entry* find(QStringView symbol)
{
    // Sorted once, then searched without building a string at each paint.
    static const std::vector<const Entry*> sorted = [] {
        // The pointers stay good for the whole run because the table is static. Sorting them here
        // leaves the table's own order free, so a new row can go anywhere.
        std::vector<const Entry*> entries;
        for (const Entry& entry : kTable)
            entries.push_back(&entry);
        // This must be the same order the search below compares by, or look-ups would miss rows
        // that exist. Both go by character code with case counted, so "pin" comes before
        // "pin.fill" and that before "pin.slash".
        std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) {
            return QLatin1String(a->symbol) < QLatin1String(b->symbol);
        });
        return entries;
    }();
    // Finds the first entry that is not less than the name, which is either the match or merely
    // its neighbour: "pin.s" lands on "pin.slash".
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), symbol, [](const Entry* entry, QStringView name) {
        return QLatin1String(entry->symbol).compare(name) < 0;
    });
    // The end has to be ruled out before the entry is read, since a name such as "zoom" sorts
    // after every row. The comparison then turns a mere neighbour into null.
    return it != sorted.end() && QLatin1String((*it)->symbol).compare(symbol) == 0 ? *it : nullptr;
}

// Loads the font on the first call and keeps the answer, a failure included: an empty name then
// lasts for the whole run and sends paint() to its other sources.
const QString& family()
{
    static const QString name = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontPath));
        // A negative id means the font could not be loaded, and it has no families to ask for.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return name;
}

// Material glyphs fill about 5/6 of their em; this makes them as large as the design's symbols.
constexpr qreal kGlyphScale = 1.25;

// Shapes for the few symbols a control cannot do without when neither the font nor a theme icon exists.
void paintStandIn(QPainter& painter, const QRectF& box, QStringView symbol, qreal size, const QColor& color)
{
    // The square depends on the size alone and is centred in the box, so a box smaller than it
    // does not shrink the shape. Size 20 in a 40 by 40 box at the origin gives a side of 16,
    // starting at 12.
    const qreal side = size * 0.8;
    const QRectF r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QPainterPath path;
    if (symbol == u"checkmark") {
        // A short stroke down, then a long one up. In a square of 16 at the origin the points are
        // (0, 8.8), (6.08, 14.4) and (16, 1.92).
        path.moveTo(r.left(), r.top() + r.height() * 0.55);
        path.lineTo(r.left() + r.width() * 0.38, r.bottom() - r.height() * 0.1);
        path.lineTo(r.right(), r.top() + r.height() * 0.12);
    } else if (symbol == u"plus" || symbol == u"minus") {
        path.moveTo(r.left(), r.center().y());
        path.lineTo(r.right(), r.center().y());
        if (symbol == u"plus") {
            // The plus is the minus with a second bar; moving the pen first keeps the two bars
            // from being joined by a line.
            path.moveTo(r.center().x(), r.top());
            path.lineTo(r.center().x(), r.bottom());
        }
    } else if (symbol == u"xmark") {
        path.moveTo(r.topLeft());
        path.lineTo(r.bottomRight());
        path.moveTo(r.topRight());
        path.lineTo(r.bottomLeft());
    } else if (symbol == u"chevron.right") {
        // The insets of 0.3 and 0.2 make the arrow half as deep as it is tall: with a side of 16
        // it runs from 4.8 to 12.8 across and over the full 16 down. The downward one below is the
        // same shape turned.
        path.moveTo(r.left() + r.width() * 0.3, r.top());
        path.lineTo(r.right() - r.width() * 0.2, r.center().y());
        path.lineTo(r.left() + r.width() * 0.3, r.bottom());
    } else if (symbol == u"chevron.down") {
        path.moveTo(r.left(), r.top() + r.height() * 0.3);
        path.lineTo(r.center().x(), r.bottom() - r.height() * 0.2);
        path.lineTo(r.right(), r.top() + r.height() * 0.3);
    } else {
        // Any other symbol, known or not, becomes a small ring 0.4 of the side across, 6.4 for a
        // side of 16, so that something still marks the icon's place.
        path.addEllipse(r.adjusted(side * 0.3, side * 0.3, -side * 0.3, -side * 0.3));
    }
    // The line is an eighth of the size but at least 1: size 16 gives 2, and size 6 gives 1
    // instead of 0.75. The round caps reach half the line's width past the ends of open strokes.
    QPen pen(color, std::max(1.0, size / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, pen);
}

} // namespace

// Lists the names in the table's written order, not the sorted one, and builds a new list on each
// call.
QStringList symbols()
{
    QStringList names;
    for (const Entry& entry : kTable)
        names.append(QString::fromLatin1(entry.symbol));
    return names;
}

// Tells only what the table holds, not whether the font is there to draw it, so paint() asks
// fontAvailable() as well.
std::optional<char32_t> glyph(QStringView symbol)
{
    const Entry* entry = find(symbol);
    return entry ? std::optional<char32_t>(entry->glyph) : std::nullopt;
}

// Empty both for an unknown symbol and for a row without a theme name; paint() treats the two
// alike and goes on to the stroked shape.
QString themeIconName(QStringView symbol)
{
    const Entry* entry = find(symbol);
    return entry ? QString::fromLatin1(entry->themeIcon) : QString();
}

// Not a plain query the first time: it loads the font if nothing has done so yet.
bool fontAvailable()
{
    return !family().isEmpty();
}

// Without the icon font the family name is empty and the result is some ordinary font, so check
// fontAvailable() before drawing with it. The cache has no lock, so calls belong on one thread.
QFont font(qreal size)
{
    // Painting asks for the same few sizes over and over; keep one font per pixel size.
    static QHash<int, QFont> cache;
    // Sizes that round to the same pixel count share a font: 16 and 16.2 scale to 20 and 20.25,
    // both 20. Qt wants a pixel size above zero, so a size of 0.2, which rounds to 0, becomes 1.
    const int pixels = std::max(1, int(std::lround(size * kGlyphScale)));
    auto it = cache.find(pixels);
    if (it == cache.end()) {
        QFont result(family());
        result.setPixelSize(pixels);
        // The table's code points lie in the private use area, where another font may hold a quite
        // different picture. Without merging, Qt does not borrow a glyph from such a font when
        // this one lacks it.
        result.setStyleStrategy(QFont::NoFontMerging);
        it = cache.insert(pixels, result);
    }
    return it.value();
}

void paint(QPainter& painter, const QRectF& box, QStringView symbol, qreal size, const QColor& color)
{
    const auto code = glyph(symbol);
    if (code && fontAvailable()) {
        painter.save();
        painter.setFont(font(size));
        painter.setPen(color);
        // One QChar is enough because the table's code points all fit in 16 bits. A glyph above
        // 0xFFFF would be cut short here and would need a surrogate pair.
        painter.drawText(box, Qt::AlignCenter, QString(QChar(char16_t(*code))));
        painter.restore();
        return;
    }
    const QString themeName = themeIconName(symbol);
    // A name in the table is not enough, since the theme in use may lack that icon; then the
    // stroked shape below takes over.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) {
        // Scaled like the font's glyphs, so size 16 gives a side of 20 here too. Aligning rounds
        // outward: centred at 12.5, the square runs from 2.5 to 22.5 and is painted from 2 to 23.
        const qreal side = std::round(size * kGlyphScale);
        const QRectF target(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        // The theme icon brings its own colours, so the colour passed in has no effect on this
        // path.
        QIcon::fromTheme(themeName).paint(&painter, target.toAlignedRect());
        return;
    }
    // The stroked shape needs smooth edges, and the caller gets its own render hints back
    // afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintStandIn(painter, box, symbol, size, color);
    painter.restore();
}

} // namespace Icons
