// `tessarel-cli ports`: the coordinators discovery finds, as text and as JSON.
#include "cli_bench.h"

TEST_F(CliBench, PortsListsTheCoordinatorsThatAnswer) {
    auto a = sim("a", source_image());
    auto b = sim("b", target_image());
    // Announced, but it does not answer a ping: not a coordinator.
    auto mute = sim("mute", source_image(), {"--silent", "2101"});

    CliResult r = cli({"ports", "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.text();
    const QJsonObject summary = r.json();
    EXPECT_EQ(summary["outcome"].toString(), "done");
    const QJsonArray ports = summary["ports"].toArray();
    // Two entries, expected in the order a then b, each carrying its display name, pty location
    // and maker.
    ASSERT_EQ(ports.size(), 2) << r.text();
    const SimFixture* sims[] = {a.get(), b.get()};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ports[i]["name"].toString(), sims[i]->display_name());
        EXPECT_EQ(ports[i]["location"].toString(), sims[i]->pty_path());
        EXPECT_EQ(ports[i]["maker"].toString(), "tessarel-sim");
    }

    r = cli({"ports"});
    ASSERT_EQ(r.exit_code, 0) << r.text();
    QStringList rows;
    for (const QString& line : r.out_lines()) {
        // simplified collapses the column padding to single spaces, so each row compares as name,
        // location and maker.
        rows.append(line.simplified());
    }
    EXPECT_EQ(rows, QStringList({"sim-a " + a->pty_path() + " tessarel-sim",
                                 "sim-b " + b->pty_path() + " tessarel-sim"}));
}

TEST_F(CliBench, PortsWithoutCoordinatorsListsNone) {
    CliResult r = cli({"ports", "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.text();
    const QJsonObject summary = r.json();
    EXPECT_TRUE(summary["ports"].isArray() && summary["ports"].toArray().isEmpty()) << r.text();

    r = cli({"ports"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    // With no coordinator found, text mode prints nothing on standard output, puts a notice on
    // standard error, and still ends with status 0.
    EXPECT_EQ(r.err, "No coordinator found.\n");
}
