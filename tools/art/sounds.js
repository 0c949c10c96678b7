#!/usr/bin/env node
// Synthesises the game's sounds as 16-bit mono WAV files (22050 Hz) under assets/Audio/:
//   Bleep-sound   an S-O-S line has been completed and drawn: a bright rising three-note chime
//   Beep8         a letter was picked on the selector: a soft wooden tick
//   Coin-collect  coins fly: a sparkling two-note coin chime
//   BgMusic       the music loop: I-V-vi-IV in C, warm pads, a plucked bass, a soft bell melody
//   GameMusic     a second, calmer loop in A minor for screens that switch the music
// The loops are rendered on a ring: every note's tail that runs past the end wraps round to the
// start, so the last sample leads into the first without a click.
// Deterministic (no randomness), so a rerun gives the same bytes. Run: node tools/art/sounds.js
'use strict';

const fs = require('fs');
const path = require('path');

const rate = 22050;
const out = path.join(__dirname, '..', '..', 'assets', 'Audio');

function wav(samples) {
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((s, i) => data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, s)) * 32767), i * 2));
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVE', 8);
  header.write('fmt ', 12);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);  // PCM
  header.writeUInt16LE(1, 22);  // mono
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

function write(name, samples) {
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, name + '.wav'), wav(samples));
  console.log(`Audio/${name}.wav  ${(samples.length / rate).toFixed(2)} s`);
}

const midi = (n) => 440 * Math.pow(2, (n - 69) / 12);

// One voice: a sum of partials [ratio, level], an attack, an exponential decay and a release.
function voice(seconds, freq, { partials = [[1, 1]], volume = 0.3, attack = 0.005, decay = 4, release = 0.03, vibrato = 0 } = {}) {
  const n = Math.floor(seconds * rate);
  const s = new Float64Array(n);
  const phases = partials.map(() => 0);
  for (let i = 0; i < n; ++i) {
    const t = i / rate;
    const f = (typeof freq === 'function' ? freq(t) : freq) * (1 + vibrato * Math.sin(2 * Math.PI * 5.2 * t) * Math.min(1, t / 0.3));
    let v = 0;
    partials.forEach(([ratio, level], k) => {
      phases[k] += (2 * Math.PI * f * ratio) / rate;
      v += Math.sin(phases[k]) * level;
    });
    const env = Math.min(1, t / attack) * Math.exp(-decay * t) * Math.min(1, (seconds - t) / release);
    s[i] = v * env * volume;
  }
  return s;
}

// Adds a part into a buffer at an offset; with wrap the buffer is a ring (for loops).
function add(buffer, offset, part, wrap) {
  for (let i = 0; i < part.length; ++i) {
    let j = offset + i;
    if (j >= buffer.length) {
      if (!wrap) break;
      j %= buffer.length;
    }
    buffer[j] += part[i];
  }
}

function effect(seconds, notes) {
  const b = new Float64Array(Math.floor(seconds * rate));
  for (const [at, part] of notes) add(b, Math.floor(at * rate), part, false);
  return Array.from(b);
}

const bell = [[1, 1], [2, 0.35], [3, 0.12], [4.2, 0.06]];
const soft = [[1, 1], [2, 0.18], [3, 0.05]];

// A completed line: C6, E6, G6, quick and bright, with a shimmer on top.
write('Bleep-sound', effect(0.5, [
  [0.00, voice(0.30, midi(84), { partials: bell, volume: 0.26, decay: 9 })],
  [0.06, voice(0.30, midi(88), { partials: bell, volume: 0.26, decay: 9 })],
  [0.12, voice(0.38, midi(91), { partials: bell, volume: 0.3, decay: 7 })],
  [0.12, voice(0.30, midi(103), { volume: 0.05, decay: 10 })],
]));

// A letter picked: a short, soft tick with a falling pitch (a wooden block).
write('Beep8', effect(0.09, [
  [0, voice(0.09, (t) => 1400 - 5000 * t, { partials: [[1, 1], [2.7, 0.25]], volume: 0.42, attack: 0.001, decay: 45, release: 0.01 })],
]));

// Coins: B5 then E6 with a sparkle, the classic coin pick-up.
write('Coin-collect', effect(0.55, [
  [0.00, voice(0.09, midi(83), { partials: [[1, 1], [2, 0.3]], volume: 0.3, decay: 6, release: 0.01 })],
  [0.08, voice(0.45, midi(88), { partials: [[1, 1], [2, 0.3], [3, 0.1]], volume: 0.32, decay: 6 })],
  [0.10, voice(0.35, midi(100), { volume: 0.06, decay: 9 })],
  [0.16, voice(0.30, midi(107), { volume: 0.035, decay: 12 })],
]));

// ---- music ----------------------------------------------------------------------------------------

// chords: per bar, MIDI notes of the pad (the lowest is the bass root); melody: [beat, note, beats].
function music({ bpm, chords, melody, beatsPerBar = 4, padLevel = 0.05, bassLevel = 0.2, bellLevel = 0.16, arp = true }) {
  const beat = 60 / bpm;
  const bar = beat * beatsPerBar;
  const length = Math.round(chords.length * bar * rate);
  const b = new Float64Array(length);
  chords.forEach((chord, k) => {
    const t0 = k * bar;
    // Pad: every chord tone, slow attack and release, held for the bar and a little beyond.
    for (const note of chord.slice(1))
      add(b, Math.round(t0 * rate), voice(bar + 0.4, midi(note), { partials: soft, volume: padLevel, attack: 0.35, decay: 0.25, release: 0.5, vibrato: 0.002 }), true);
    // Bass: the root on beats 1 and 3, plucked.
    for (const at of [0, 2])
      add(b, Math.round((t0 + at * beat) * rate), voice(beat * 2, midi(chord[0]), { partials: [[1, 1], [2, 0.3]], volume: bassLevel, attack: 0.01, decay: 2.2, release: 0.08 }), true);
    // A quiet arpeggio of the chord in eighths.
    if (arp)
      for (let step = 0; step < beatsPerBar * 2; ++step) {
        const tones = chord.slice(1);
        const note = tones[[0, 1, 2, 1][step % 4] % tones.length] + 12;
        add(b, Math.round((t0 + (step * beat) / 2) * rate), voice(beat, midi(note), { partials: bell, volume: 0.035, decay: 6, release: 0.05 }), true);
      }
  });
  for (const [at, note, beats] of melody)
    add(b, Math.round(at * beat * rate), voice(beats * beat + 0.25, midi(note), { partials: bell, volume: bellLevel, attack: 0.015, decay: 1.6 / beats + 0.6, release: 0.2, vibrato: 0.003 }), true);
  // Gentle limiter so the mix never clips.
  let peak = 0;
  for (const v of b) peak = Math.max(peak, Math.abs(v));
  const gain = peak > 0 ? 0.7 / peak : 1;
  return Array.from(b, (v) => Math.tanh(v * gain * 1.1) / Math.tanh(1.1));
}

// C - G - Am - F, twice, at 96 beats a minute: 8 bars of 2.5 s = 20 s.
const C = [48, 60, 64, 67], G = [43, 59, 62, 67], Am = [45, 60, 64, 69], F = [41, 60, 65, 69];
write('BgMusic', music({
  bpm: 96,
  chords: [C, G, Am, F, C, G, Am, F],
  melody: [
    [0, 76, 1.5], [1.5, 74, 0.5], [2, 72, 1], [3, 74, 1],
    [4, 74, 1.5], [5.5, 72, 0.5], [6, 71, 1], [7, 67, 1],
    [8, 72, 1], [9, 76, 1], [10, 79, 1.5], [11.5, 77, 0.5],
    [12, 76, 1], [13, 74, 1], [14, 72, 2],
    [16, 76, 1.5], [17.5, 77, 0.5], [18, 79, 1], [19, 76, 1],
    [20, 74, 1.5], [21.5, 72, 0.5], [22, 74, 2],
    [24, 72, 1], [25, 74, 1], [26, 76, 1], [27, 79, 1],
    [28, 77, 1], [29, 76, 1], [30, 74, 1], [31, 72, 1],
  ],
}));

// Am - F - C - G at 84 beats a minute, calmer and sparser: 4 bars of about 2.86 s.
const Am2 = [45, 57, 60, 64], F2 = [41, 57, 60, 65], C2 = [48, 55, 60, 64], G2 = [43, 55, 59, 62];
write('GameMusic', music({
  bpm: 84,
  chords: [Am2, F2, C2, G2],
  padLevel: 0.06, bassLevel: 0.18, bellLevel: 0.13,
  melody: [[0, 69, 2], [2, 72, 2], [4, 77, 1.5], [5.5, 76, 0.5], [6, 72, 2], [8, 76, 3], [11, 74, 1], [12, 71, 2], [14, 67, 2]],
}));
