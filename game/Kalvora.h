/*
 * Keeps the game's state in one Universe, which the main thread updates and draws and the audio
 * callback mixes from under its mutex.
 */
#pragma once
// The application: the kit drives the game through these overrides.

#include "Universe.h"
#include "kit/ofMain.h"

class Kalvora : public ofBaseApp {
public:
    Universe universe;
    ofSoundStream soundStream;
    // Set in onStart, before startMusicOnCue passes it to the stream.
    int framesPerBuffer = 0;
    int sampleRate = 0;
    // The audio thread reads this under universe.mutex, so once the stream runs, write it only
    // with that lock held.
    float volume = 0;

    ~Kalvora() override = default;
    void onStart() override;
    void onUpdate() override;
    void onDraw() override;
    void onExit() override;
    void onResize(int width, int height) override;
    void onKeyDown(int key) override;
    void onKeyUp(int key) override;
    void onMouseMove(int x, int y) override;
    void onMouseDrag(int x, int y, int button) override;
    void onMouseDown(int x, int y, int button) override;
    void onMouseUp(int x, int y, int button) override;
    void onAudioOutput(float* buffer, int frames, int channels) override;

private:
    void startMusicOnCue();
    void changeVolume(double step);
};
