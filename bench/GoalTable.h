#pragma once

// The goal table that ./scripts/bench prints after the benchmarks: each row compares one of
// our benchmarks with a reference measured in the same run. Rows come in sections, each in a
// file of its own beside the benchmarks it reads; a section registers itself with a number that
// places it in the table.

#include <string>
#include <utility>
#include <vector>

namespace bench
{
// Figures printed after a row, beside its own: counters of a benchmark of the same run (their
// median over the rounds), e.g. the quality of the converters a speed row compares.
struct NOTE
{
    std::string label;                                       // what the figures are of
    std::string run;                                         // the benchmark's run name
    std::vector<std::pair<std::string, std::string>> counters; // counter name, unit
};

struct GOAL
{
    enum Kind
    {
        // ours / reference, taken in each round of the run; the figure is the median over the
        // rounds.
        ratio,
        // ours - reference in each round, in milliseconds (the reference a part of ours, such
        // as the worker's share of a wait); the median over the rounds.
        excess,
        // A counter that ours reports (its median over the rounds); no reference.
        counter,
        // Ours' time alone, in milliseconds (the median over the rounds); no reference.
        time,
    };

    std::string what;          // the row's text, its goal number first
    std::string ours;          // the benchmark's run name
    std::string reference;     // the reference's run name; for a counter, the counter's name
    std::string referenceName; // what the reference is, in words; for a counter, its unit
    double target = 0;         // the figure to stay at or below; 0 shows the figure without one
    Kind kind = ratio;
    // Wall-clock time instead of the main thread's processor time, for rows where other
    // threads, or waiting for them, are part of what is measured.
    bool realTime = false;
    std::vector<NOTE> notes;
};

// Registers a section: its rows stand in the table in the order of `order`, then of the rows
// within the section. Meant for a static object at namespace scope.
struct GoalSection
{
    GoalSection(int order, std::vector<GOAL> (*rows)());
};

// Every registered row, in table order.
std::vector<GOAL> goalRows();
} // namespace bench
