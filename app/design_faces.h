#pragma once

#include <QString>

// The window's design names Windows's faces, MS Sans Serif and Arial Narrow. Where the system
// lacks one, the window asks for its stand-in by name. Asked for a face the system lacks, Qt
// first searches the system's whole font list for fallbacks, for each size the window uses,
// which costs the window's start-up more than drawing all its text.

// The face of the page of controls, which they inherit.
inline constexpr const char* kDesignFamily = "MS Sans Serif";
inline constexpr int kDesignPointSize = 8;

// The design's family if the system has it, else its first stand-in that the system has
// (Liberation's faces, which match the design's metrics best, on Linux); a family the design
// does not name, or one the system has no stand-in for, is returned as it is.
QString installedFamily(const QString& designFamily);
