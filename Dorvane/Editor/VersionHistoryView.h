#pragma once

#include "BlockData.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Note;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The sheet of a note's earlier versions: the list newest first, a read-only preview of the
// chosen one and "Restore This Version", which puts it back as one undoable step. A version that
// cannot be restored keeps the button disabled and says why. `done` runs on Done, Escape and after
// a restore. Main thread only.
class VersionHistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{680, 480};

    VersionHistoryView(AppModel& model, Note& note, std::function<void()> done, QWidget* parent = nullptr);

    // Reads the versions again and selects the newest (as on every showing).
    void reload();
    const std::optional<QUuid>& selected() const { return m_selected; }
    void select(const std::optional<QUuid>& version);
    // The list's rows, newest first.
    int versionCount() const { return int(m_versions.size()); }
    bool canRestore() const;
    // Why the selected version cannot be restored; empty when it can or none is selected.
    QString restoreBlocker() const;
    void restoreSelected();
    void finish();

    QListWidget* list() const { return m_list; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* doneButton() const { return m_done; }
    QWidget* preview() const { return m_preview; }
    QLabel* reasonLabel() const { return m_reason; }
    QLabel* headerLabel() const { return m_header; }
    // The visible texts of the preview, in order (for tests and accessibility).
    QStringList previewTexts() const;

    QSize sizeHint() const override { return sheetSize; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Version {
        QUuid uuid;
        QString title;
        std::optional<QList<BlockData>> blocks;
        QString when;
        QString relative;
        QString blocker;
    };
    void showPreview();
    const Version* selectedVersion() const;

    AppModel& m_model;
    QUuid m_noteID;
    Note* note() const;
    std::function<void()> m_finish;
    QList<Version> m_versions;
    std::optional<QUuid> m_selected;
    QLabel* m_header = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
    QListWidget* m_list = nullptr;
    QScrollArea* m_previewArea = nullptr;
    QWidget* m_preview = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_restore = nullptr;
};
