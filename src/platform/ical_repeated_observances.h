#pragma once

#include <libical/ical.h>

// Takes the yearly rule off the observances of a VTIMEZONE whose changes another observance gives
// already, so that libical does not list the same changes once for each of them.
//
// libical lists a zone's changes by walking every observance's rule from its own onset to the year
// asked about, and keeps them all: a definition that writes one yearly observance per year of its
// history (ten thousand of them, alike but for the year they begin in) costs it millions of changes and
// seconds at each first use. Such observances repeat each other: from its onset on, a later one changes
// the offset at the very instants, to the same offset, as an earlier one of the same rule. Of each set of
// observances alike but for their onset's year (and its day, where the rule picks the days of its months
// itself, as in a zone written one year at a time with each year's own onset), the two that begin first
// keep their rule and the others keep only their onset, which is a change of its own; libical then lists the
// same changes, only fewer copies of each. Two copies are kept because libical reads a time in the hour the
// clocks repeat with the change before the one in force, which is a copy wherever there was more than one.
//
// A set is left as it is when an observance outside it may change the offset within a few days of the
// dates it changes on: libical orders changes at one instant as the component lists them, and leaving
// copies out could then change which of two changes at that instant is in force.
void keepOneRuleOfRepeatedObservances(icalcomponent* vtimezone);
