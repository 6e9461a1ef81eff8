// Music from the media players on a private session bus: a reading never
// waits for a player, follows what the players say, and a player that never
// answers holds nothing up.

#include "Sensing/DesktopSignals.h"
#include "Sensing/PrivateBus.h"
#include "GuiTestApp.h"
#include "TempFolder.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace media_players_tests {

const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");

TEST(MediaPlayers, AReadingNeverWaitsForAPlayerAndFollowsWhatThePlayersSay)
{
    GuiTestApp gui;
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    TempFolder root;

    QString status = QStringLiteral("Playing");
    SlowBusService player(bus.address, QStringLiteral("org.mpris.MediaPlayer2.radio"), playerPath,
                          [&status](const QDBusMessage& call) {
                              return call.createReply(QVariant::fromValue(QDBusVariant(status)));
                          });
    ASSERT_TRUE(player.registered());
    // Another player that is asked and never answers.
    SlowBusService hung(bus.address, QStringLiteral("org.mpris.MediaPlayer2.hung"), playerPath,
                        [](const QDBusMessage&) { return QDBusMessage(); });
    ASSERT_TRUE(hung.registered());

    DesktopSignals signals(std::make_unique<LinuxSystemSignals>(root.path(), 1), nullptr, {}, bus.address);
    // The players answer only while the event loop runs, so a reading that
    // waited for them would never hear "Playing". The first knows nothing yet.
    EXPECT_FALSE(signals.musicPlaying());
    // The hung player's question times out; the radio's answer counts.
    EXPECT_TRUE(pumpQtUntil([&] { return signals.musicPlaying(); }));

    status = QStringLiteral("Paused");
    EXPECT_TRUE(pumpQtUntil([&] { return !signals.musicPlaying(); }));
    status = QStringLiteral("Playing");
    EXPECT_TRUE(pumpQtUntil([&] { return signals.musicPlaying(); }));

    // The radio quits: no music.
    player.leave();
    EXPECT_TRUE(pumpQtUntil([&] { return !signals.musicPlaying(); }));
}

}  // namespace media_players_tests
