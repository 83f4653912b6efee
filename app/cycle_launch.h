#pragma once
// The developer's way onto the cycle board until the map's cycle dialog exists: once the
// normal start-up has reached the title, one cycle game is paid as that dialog pays it
// (one ticket, else two lives) and the play scene opens in the cycle mode.

class CycleLaunch final {
 public:
  // Pays and changes to the play scene on the cycle board. False, logged, with nothing
  // spent and the scene left as it is, when neither a ticket nor two lives are held.
  static bool Start();

  // Called once per frame: starts the game in the first frame in which the title stands
  // with no scene change running, then never again. True from that frame on.
  bool Step();

 private:
  bool asked_ = false;
};
