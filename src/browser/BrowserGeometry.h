#pragma once

// The main window's designed geometry, in pixels, shared by the units that
// build the window and lay it out.
namespace corvane::browser_geometry {

constexpr int clientWidth = 1024;
constexpr int clientHeight = 712;
constexpr int grabStripWidth = 104;
constexpr int buttonGroupWidth = 100; // the reference panel's buttons: its width when closed
constexpr int openRefWidth = 359;     // with the pick list open
constexpr int pickListHeight = 119;
constexpr int upperPanelHeight = 149; // the long layout's command buttons

} // namespace corvane::browser_geometry
