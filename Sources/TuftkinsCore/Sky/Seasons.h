#pragma once
// How the leaves on the home's porch and the snow on its roof change over
// one step, by month and snowfall; both run from 0 (none) to 1 (full).

#include <cstdint>

// Autumn (September to November) piles leaves up over 25 minutes; the other
// months clear a full pile in 50.
double nextPorchLeaves(double leaves, std::int64_t month, double dt);
// Snowfall covers the roof in about 8 minutes, winter (December to February)
// in 40 without it; the other months melt it in 20.
double nextRoofSnow(double snow, std::int64_t month, bool snowing, double dt);
