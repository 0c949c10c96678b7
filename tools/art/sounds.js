#!/usr/bin/env node
// Synthesises the game's sounds as 16-bit mono WAV files under assets/Audio/:
//   Bleep-sound   an S-O-S line has been drawn
//   Beep8         a letter was picked on the selector
//   Coin-collect  coins fly
//   BgMusic       the home-screen music loop
//   GameMusic     a second loop, for screens that switch the music
// Deterministic (no randomness), so a rerun gives the same bytes. Run: node tools/art/sounds.js.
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
}

// A tone with a quick attack and an exponential decay; freq may change over time.
function tone(seconds, freqAt, { volume = 0.5, decay = 8, shape = Math.sin } = {}) {
  const n = Math.floor(seconds * rate);
  const samples = new Array(n);
  let phase = 0;
  for (let i = 0; i < n; ++i) {
    const t = i / rate;
    phase += (2 * Math.PI * freqAt(t)) / rate;
    const attack = Math.min(1, t / 0.005);
    samples[i] = shape(phase) * volume * attack * Math.exp(-decay * t);
  }
  return samples;
}

function concat(...parts) {
  return [].concat(...parts);
}

function mix(length, ...parts) {
  const samples = new Array(length).fill(0);
  for (const [offset, part] of parts)
    part.forEach((s, i) => {
      if (offset + i < length) samples[offset + i] += s;
    });
  return samples;
}

const square = (p) => (Math.sin(p) >= 0 ? 0.6 : -0.6);

// Rising bleep for a completed line.
write('Bleep-sound', tone(0.25, (t) => 660 + 1200 * t, { volume: 0.45, decay: 10 }));
// Short square beep for the selector.
write('Beep8', tone(0.09, () => 1046.5, { volume: 0.35, decay: 20, shape: square }));
// Two bright notes for coins.
write('Coin-collect', concat(
  tone(0.08, () => 987.8, { volume: 0.4, decay: 12 }),
  tone(0.35, () => 1318.5, { volume: 0.4, decay: 7 }),
));

// A four-bar loop: soft bass notes and an arpeggio, ending where it starts so it loops cleanly.
function loop(bassNotes, arpNotes, beat) {
  const length = Math.floor(bassNotes.length * 4 * beat * rate);
  const parts = [];
  bassNotes.forEach((f, bar) => {
    parts.push([Math.floor(bar * 4 * beat * rate), tone(4 * beat, () => f, { volume: 0.22, decay: 1.2 })]);
    for (let step = 0; step < 8; ++step) {
      const note = arpNotes[(bar + step) % arpNotes.length];
      parts.push([Math.floor((bar * 4 + step / 2) * beat * rate), tone(beat / 2, () => note * (bar % 2 ? 1.2599 : 1), { volume: 0.12, decay: 9 })]);
    }
  });
  return mix(length, ...parts);
}

write('BgMusic', loop([130.8, 110.0, 87.3, 98.0], [523.3, 659.3, 784.0, 659.3], 0.25));
write('GameMusic', loop([98.0, 130.8, 110.0, 87.3], [392.0, 493.9, 587.3, 784.0], 0.22));
