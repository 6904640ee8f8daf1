#include "UI/PanelUI.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

struct WriteCase {
    const char* name;
    std::function<void(PanelUI&)> write;
    void (PanelUI::*signal)();
    int notices;
};

class PanelUIWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PanelUIWrites, announceOnlyRealChanges)
{
    PanelUI ui;
    QSignalSpy spy(&ui, GetParam().signal);
    GetParam().write(ui);
    EXPECT_EQ(spy.count(), GetParam().notices) << GetParam().name;
}

const QUuid sheet = QUuid::fromString(QStringLiteral("6A0E3A43-30F6-4B0B-9E1C-3D8B3A2C1F00"));

INSTANTIATE_TEST_SUITE_P(Table, PanelUIWrites,
    ::testing::Values(
        WriteCase{"lifted same", [](PanelUI& ui) { ui.setLifted(false); }, &PanelUI::liftedChanged, 0},
        WriteCase{"lifted toggled", [](PanelUI& ui) { ui.setLifted(true); ui.setLifted(true); }, &PanelUI::liftedChanged, 1},
        WriteCase{"drop label set, again, cleared",
            [](PanelUI& ui) {
                ui.setDropLabel(QStringLiteral("Add to pad"));
                ui.setDropLabel(QStringLiteral("Add to pad"));
                ui.setDropLabel(std::nullopt);
                ui.setDropLabel(std::nullopt);
            },
            &PanelUI::dropLabelChanged, 2},
        WriteCase{"hover point same twice, then a fraction",
            [](PanelUI& ui) {
                ui.setHoverPoint(QPointF(10, 20));
                ui.setHoverPoint(QPointF(10, 20));
                ui.setHoverPoint(QPointF(10, 20.25));
            },
            &PanelUI::hoverPointChanged, 2},
        WriteCase{"pulse counted twice", [](PanelUI& ui) { ui.setPulse(ui.pulse() + 1); ui.setPulse(ui.pulse() + 1); },
            &PanelUI::pulseChanged, 2},
        WriteCase{"tilt NaN is always a change",
            [](PanelUI& ui) { ui.setTilt(std::nan("")); ui.setTilt(std::nan("")); ui.setTilt(0); ui.setTilt(0); },
            &PanelUI::tiltChanged, 3},
        WriteCase{"sheet ids", [](PanelUI& ui) { ui.setHiddenSheet(sheet); ui.setHiddenSheet(sheet); ui.setHiddenSheet(std::nullopt); },
            &PanelUI::hiddenSheetChanged, 2}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(PanelUI, whatMovesThePaperIsAnnouncedAsMotionFirstThenByItsOwnSignal)
{
    using Motion = PanelUI::Motion;
    struct Case {
        const char* name;
        std::function<void(PanelUI&)> write;
        void (PanelUI::*signal)();
        std::optional<Motion> motion;
    };
    const Case cases[] = {
        {"lifted", [](PanelUI& ui) { ui.setLifted(true); }, &PanelUI::liftedChanged, Motion::lifted},
        {"entering", [](PanelUI& ui) { ui.setEntering(true); }, &PanelUI::enteringChanged, Motion::entering},
        {"peeling", [](PanelUI& ui) { ui.setPeeling(true); }, &PanelUI::peelingChanged, Motion::peeling},
        {"pulse", [](PanelUI& ui) { ui.setPulse(1); }, &PanelUI::pulseChanged, Motion::pulse},
        {"tilt", [](PanelUI& ui) { ui.setTilt(2); }, &PanelUI::tiltChanged, Motion::tilt},
        {"hovered", [](PanelUI& ui) { ui.setHovered(true); }, &PanelUI::hoveredChanged, std::nullopt},
        {"drop label", [](PanelUI& ui) { ui.setDropLabel(QStringLiteral("Add to pad")); }, &PanelUI::dropLabelChanged, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelUI ui;
        QStringList heard;
        QObject::connect(&ui, &PanelUI::motionChanged, &ui, [&](Motion what) { heard << QStringLiteral("motion %1").arg(int(what)); });
        QObject::connect(&ui, c.signal, &ui, [&] { heard << QStringLiteral("own"); });
        c.write(ui);
        c.write(ui);
        const QStringList expected = c.motion ? QStringList{QStringLiteral("motion %1").arg(int(*c.motion)), QStringLiteral("own")}
                                              : QStringList{QStringLiteral("own")};
        EXPECT_EQ(heard, expected);
    }
}

TEST(PanelUI, startsAtTheDefaults)
{
    const PanelUI ui;
    EXPECT_FALSE(ui.hovered() || ui.lifted() || ui.entering() || ui.peeling() || ui.renaming());
    EXPECT_EQ(ui.pulse(), 0);
    EXPECT_EQ(ui.focusRequest(), 0);
    EXPECT_EQ(ui.tilt(), 0);
    EXPECT_FALSE(ui.dropLabel() || ui.hiddenSheet() || ui.peelingSheet() || ui.flippingSheet() || ui.hoverPoint());
}

} // namespace
