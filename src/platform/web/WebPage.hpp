#pragma once

// The page's side of the web platform (WebPage.js, linked as an emscripten JS library): what the
// C++ side of the platform calls into. Coordinates are canvas pixels from the top left.

extern "C" {

void sosw_start(const char* regularFont, const char* boldFont);
// Writes the canvas's size in device pixels and the pixels per CSS pixel into size[0..2].
void sosw_fit_canvas(double* size);

void sosw_begin(float r, float g, float b);
void sosw_clip(float x, float y, float w, float h);
void sosw_end();
// Tells the page a frame was drawn (the how-manieth since the start) and how many of the page's
// input events the game has taken so far.
void sosw_frame_drawn(double count, double inputs);
// How long the work of a real-time frame took, in milliseconds.
void sosw_frame_timed(double milliseconds);
int sosw_draw(const char* file, float x, float y, float w, float h, float angle, float pivotX, float pivotY, int flipX,
              int flipY, float r, float g, float b, float a, const float* fan, int fanPoints);
// Answers the width of the widest line drawn, in pixels.
float sosw_text(const char* text, int pixelSize, int minPixelSize, int bold, float r, float g, float b, float a, int align,
               float x, float y, float w, float h);

int sosw_audio_play(const char* file, int loop, float volume);
void sosw_audio_stop(int voice);
void sosw_audio_volume(int voice, float volume);
int sosw_audio_playing(int voice);
void sosw_audio_master(float volume);

void sosw_storage_sync();
int sosw_storage_busy();

void sosw_field(int show, float x, float y, float w, float h, float ratio);

// Whether the page is hidden (another tab, the phone's home screen).
int sosw_page_hidden();

void sosw_open_url(const char* url);
void sosw_share(const char* subject, const char* body);
// Strings made with malloc: the caller frees them.
char* sosw_user_agent();
char* sosw_random_id();
char* sosw_origin();
// The page address's query, from its "?" (empty when there is none).
char* sosw_query();
}
