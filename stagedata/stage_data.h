#pragma once
// The built-in stage table: nine text fields per stage in one flat array, the bubble
// map of every stage and the cycle mode's board. StageSet parses one record into the
// current-stage fields that the play scene reads.

#include <optional>
#include <string>
#include <vector>

class StageData {
 public:
  StageData() = default;

  static inline int StageVersion = 12;
  static inline int ReleaseStageMax = 270;
  static inline int StageInt = 9;
  static inline int StageNum = 1;
  static inline int DeathMoves = 99999;
  static inline int ClearScore = 99999;
  static inline int CharacterType = 99999;
  static inline int StageType = 0;
  static inline int SkillMax = 0;
  static inline int Star2 = 0;
  static inline int Star3 = 0;
  static inline std::string Hall = "0,0,0,0,0,0";
  static inline std::optional<std::string> MapGimmick;

  // Element 0 is empty; stage n occupies elements 9(n-1)+1 to 9(n-1)+9.
  static std::vector<std::string> StageResource;
  // Element 0 is empty; element n is the map of stage n.
  static std::vector<std::string> MapResource;
  static std::string CycleResource;

  // (records - 1) / StageInt, capped at ReleaseStageMax unless the debug switch (DebugModeOn) is on.
  static int StageMax();

  // Makes stage stageNum the current stage. A number outside 1..StageMax, or a record
  // that is missing or not numeric, is logged and leaves the current stage unchanged.
  static bool StageSet(int stageNum);

  // The board kind of stage n read straight from its record (field 4), as the stage
  // sheet reads it; nullopt (logged) for a stage outside the table or a bad field.
  static std::optional<int> RecordStageType(int stageNum);
};
