#pragma once
// A bonsai fixture for the tests of its stored form.

#include "Bonsai/Bonsai.h"

#include <cstdint>
#include <limits>

namespace TestBonsai {

// A tree with every stored member set, the seed at its largest: a round trip
// that drops or rounds any member shows.
inline Bonsai storedTree()
{
    Bonsai b;
    b.project = "tuftkins";
    b.seed = std::numeric_limits<std::uint64_t>::max();
    b.species = BonsaiSpecies::wisteria;
    b.form = BonsaiForm::cascade;
    b.pot = 2;
    b.branches = {BonsaiBranch{1, 4, 1, 0}, BonsaiBranch{-1, 0, 0, 2}};
    b.sessions = 14;
    b.minutes = 95.5;
    b.firstSeen = 1.6e9;
    b.lastSeen = 1.7e9;
    b.currentSession = "abc";
    b.currentBranch = 1;
    b.milestones = {"edits-50"};
    b.repoCommits = 120;
    b.repoSince = 1.5e9;
    return b;
}

}  // namespace TestBonsai
