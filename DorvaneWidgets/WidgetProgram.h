#pragma once

#include <QObject>

class WidgetHost;

// The widget program's bus face: one program per session, which a second start asks to show
// the gallery.
class WidgetProgramBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brenvik.dorvane.widgets.Program")
public:
    static constexpr char serviceName[] = "com.brenvik.dorvane.widgets";
    static constexpr char path[] = "/com/brenvik/dorvane/widgets";

    explicit WidgetProgramBus(WidgetHost& host, QObject* parent = nullptr) : QObject(parent), m_host(host) {}

public Q_SLOTS:
    Q_SCRIPTABLE void ShowGallery();

private:
    WidgetHost& m_host;
};

// The program: `dorvane-widgets` shows the placed widgets; `--gallery` also opens the gallery
// to add one (in the running program when there is one).
int runWidgetProgram(int argc, char** argv);
