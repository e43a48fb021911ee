#pragma once
// What the text screens and the HUD must show, written once for every test that checks them. The
// texts are the tests' own: read from the game's code, they would only restate it.

#include <string>
#include <vector>

namespace expected {

inline const std::string kGameName = "KALVORA";
inline const std::string kPressAnyKey = "PRESS ANY KEY\n TO BEGIN";
inline const std::string kGameOver = "GAME OVER";
// Stands for the two credits lines (14 and 16) of the title, whose rows the screens' tests check
// apart.
inline const std::string kCredits = "<credits>";

// The title's eighteen lines.
inline std::vector<std::string> titleLines() {
    return {kGameName, " ", kPressAnyKey, " ", "CURSOR or \nWASD keys\n+- VOLUME", " ", "SAVE YOUR EARTH", " ",
            "COLLECT ESSENCES", " ", "TIMETRAVEL\nTHRU\nBLACKHOLE", " ", "FIX HOME", " ", kCredits, " ", kCredits,
            " "};
}

// The level-done screen's ten lines on reaching `level`, with the run's distance as shown.
inline std::vector<std::string> levelDoneLines(int level, const std::string& distance) {
    return {"YOU WIN\nLEVEL " + std::to_string(level - 1), "", "TRAVELLED " + distance, "",
            "GETREADY\nLEVEL " + std::to_string(level), "", kPressAnyKey, "", kGameName, ""};
}

// The fourteen lines of the game over and the win: the run's level, distance and essences.
inline std::vector<std::string> endLines(bool won, int level, const std::string& distance, int collected) {
    std::vector<std::string> lines = {won ? "YOU WIN!!" : kGameOver, "", "YOU REACHED\nLEVEL " + std::to_string(level),
                                      "", "TRAVELLED\n" + distance, "",
                                      "COLLECTED " + std::to_string(collected) + "\nESSENCES"};
    const std::vector<std::string> rest =
        won ? std::vector<std::string>{"YOUR WORLD WILL ENDURE!", "CONGRATULATIONS!",
                                       "CONGRATULATIONS!\nYOU BEAT KALVORA!", "", "", "", ""}
            : std::vector<std::string>{"YOUR WORLD IS DEAD", "FOLD SPACE\nTRY AGAIN", "", "PRESS SPACE TO START",
                                       "", "", ""};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// The HUD's five labels, drawn top to bottom at x = 5 and these window heights.
struct HudLabel {
    std::string text;
    float y;
};
constexpr float kHudNameY = 70, kHudLevelY = 80, kHudEnergyY = 90, kHudDistanceY = 100, kHudVolumeY = 110;
inline const std::string kHudName = "Kalvora";
inline std::string hudLevel(int level) { return "level " + std::to_string(level); }
inline std::string hudEnergy(const std::string& energy) { return "energy " + energy; }
inline std::string hudDistance(const std::string& distance) { return "distance " + distance; }
inline std::string hudMusicVolume(const std::string& volume) { return "musicvolume " + volume; }

// The labels of a game just started.
inline std::vector<HudLabel> startHud() {
    return {{kHudName, kHudNameY}, {hudLevel(0), kHudLevelY}, {hudEnergy("1"), kHudEnergyY},
            {hudDistance("0"), kHudDistanceY}, {hudMusicVolume("0.55"), kHudVolumeY}};
}

}  // namespace expected
