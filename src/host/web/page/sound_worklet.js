// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound output. The program hands over, through the message port,
// its timed OPL2 register writes and how many more samples they cover; a
// second instance of intro.wasm (the program never runs in it: only the
// chip's exports of host/web/page_synth.cpp are called) renders the music as
// it plays, so no samples cross threads. Playing starts once `prebuffer`
// samples are covered (anything more then is skipped: music that came
// before the output was ready would only add delay), and goes on at the
// output's pace; the sender holds the fill (the samples covered but not yet
// played, when writes come) near the prebuffer. A write that comes after
// its sample is late (counted); a fill of more than three prebuffers is
// more delay than wanted, and the oldest samples are skipped. The same
// output feeds a ScriptProcessorNode where the browser has no AudioWorklet.
"use strict";

// What the module imports, none of which the chip calls.
function synthImports(module) {
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    (imports[from] = imports[from] || {})[name] = () => 0;
  }
  return imports;
}

class SoundOutput {
  constructor(instance) {
    this.ex = instance.exports;
    this.reset(0);
  }

  reset(prebuffer, rate, dac) {
    if (rate) this.ex.web_synth_open(rate, dac);
    this.prebuffer = prebuffer;
    this.level = 0;  // samples covered, less those played (below 0 when behind)
    this.started = false;
    this.playing = false;
    this.held = false;
    this.dropped = 0;
    this.played = 0;
    this.nonSilent = 0;
    this.levelSum = 0;
    this.levelCount = 0;
    this.levelMax = 0;
    this.recentSum = 0;
    this.recentCount = 0;
  }

  take(message) {
    if (message.reset) {
      this.reset(message.prebuffer, message.rate, message.dac);
    } else if (message.hold !== undefined) {
      // Held (a hidden tab): silence, and the music waits for going on.
      this.held = message.hold;
    } else if (message.start) {
      this.started = true;
    } else if (message.stop) {
      this.level = 0;
      this.started = false;
      this.playing = false;
    } else if (message.writes) {
      const ex = this.ex;
      new Uint8Array(ex.memory.buffer, ex.web_synth_writes(), message.writes.byteLength).set(new Uint8Array(message.writes));
      ex.web_synth_take(message.writes.byteLength / 16, message.leadPs);  // 16: a TimedOplWrite
      this.level += message.samples;
      if (this.playing) this.dropDownTo(3 * this.prebuffer);
      // How long the newest write will wait to be played.
      this.levelSum += this.level;
      this.levelCount += 1;
      this.recentSum += this.level;
      this.recentCount += 1;
      this.levelMax = Math.max(this.levelMax, this.level);
    }
  }

  // Skips the oldest samples while more than `most` are covered.
  dropDownTo(most) {
    const n = Math.round(this.level - most);
    if (n <= 0) return;
    this.ex.web_synth_skip(n);
    this.level -= n;
    this.dropped += n;
  }

  // Fills `out` (floats) with the next samples, or silence.
  pull(out) {
    if (!this.held && !this.playing && this.started && this.level >= this.prebuffer) {
      this.playing = true;
      this.dropDownTo(this.prebuffer);
    }
    if (this.held || !this.playing) {
      out.fill(0);
      return;
    }
    const ex = this.ex;
    for (let at = 0, n; at < out.length; at += n) {
      n = Math.min(out.length - at, 1024);  // page_synth.cpp's kBlockSamples
      this.nonSilent += ex.web_synth_render(n);
      out.set(new Float32Array(ex.memory.buffer, ex.web_synth_samples(), n), at);
    }
    this.level -= out.length;
    this.played += out.length;
  }

  // The figures so far; `recentLevel` is the mean level after writes came
  // in since the last report (-1: none came), for the sender to steer by.
  report() {
    const recentLevel = this.playing && this.recentCount ? this.recentSum / this.recentCount : -1;
    this.recentSum = 0;
    this.recentCount = 0;
    return {
      recentLevel,
      played: this.played,
      nonSilent: this.nonSilent,
      dropped: this.dropped,
      levelMean: this.levelCount ? this.levelSum / this.levelCount : 0,
      levelMax: this.levelMax,
      lateWrites: this.ex.web_synth_late_writes(),
      droppedWrites: this.ex.web_synth_dropped_writes(),
    };
  }
}

if (typeof registerProcessor === "function") {
  const kQuantaPerReport = 32;
  registerProcessor("intro-sound", class extends AudioWorkletProcessor {
    constructor(options) {
      super();
      const module = options.processorOptions.module;
      this.output = new SoundOutput(new WebAssembly.Instance(module, synthImports(module)));
      this.quanta = 0;
      this.port.onmessage = (e) => this.output.take(e.data);
    }

    process(inputs, outputs) {
      this.output.pull(outputs[0][0]);
      if (++this.quanta % kQuantaPerReport === 0) this.port.postMessage(this.output.report());
      return true;
    }
  });
}
