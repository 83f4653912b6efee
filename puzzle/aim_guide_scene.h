#pragma once
// The play scene's objects for aiming and flight: the shot's body and trails, the aim dots,
// the laser styles and segment templates, the landing marker, the flight's look-ahead
// point and the press on the board area. Called by the "Game" scene builder once the
// controller, the template cell, the shot template and the press area exist.

class GameController;

void BuildAimGuide(GameController& gc);
