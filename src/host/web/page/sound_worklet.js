// The page's sound output: blocks of 16-bit samples arrive through the
// message port and are played in order. Playing starts once `prebuffer`
// samples are held (anything more then is dropped: sound that came before
// the output was ready would only add delay); the sender then holds the fill
// near the prebuffer. Running dry is an underrun (counted), after which it
// waits to fill again; more than three prebuffers held is more delay than
// wanted, and the oldest samples are dropped. The same fifo feeds
// a ScriptProcessorNode where the browser has no AudioWorklet.
"use strict";

class SampleFifo {
  constructor() {
    this.reset(0);
  }

  reset(prebuffer) {
    this.prebuffer = prebuffer;
    this.blocks = [];
    this.offset = 0;  // samples of blocks[0] already played
    this.level = 0;
    this.started = false;
    this.playing = false;
    this.held = false;
    this.underruns = 0;
    this.underrunsAt = [];  // sample count at the first few underruns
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
      this.reset(message.prebuffer);
    } else if (message.hold !== undefined) {
      // Held (a hidden tab): silence, and the samples held wait for going on.
      this.held = message.hold;
    } else if (message.start) {
      this.started = true;
    } else if (message.stop) {
      this.blocks = [];
      this.offset = 0;
      this.level = 0;
      this.started = false;
      this.playing = false;
    } else if (message.samples) {
      this.blocks.push(message.samples);
      this.level += message.samples.length;
      this.dropDownTo(3 * this.prebuffer);
      // How long the newest sample will wait to be played.
      this.levelSum += this.level;
      this.levelCount += 1;
      this.recentSum += this.level;
      this.recentCount += 1;
      this.levelMax = Math.max(this.levelMax, this.level);
    }
  }

  // Drops the oldest samples while more than `most` are held.
  dropDownTo(most) {
    while (this.level > most) {
      const n = Math.min(this.level - most, this.blocks[0].length - this.offset);
      this.offset += n;
      this.level -= n;
      this.dropped += n;
      if (this.offset === this.blocks[0].length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
  }

  // Fills `out` (floats) with the next samples, or silence.
  pull(out) {
    if (this.held) {
      out.fill(0);
      return;
    }
    if (!this.playing && this.started && this.level >= this.prebuffer) {
      this.playing = true;
      this.dropDownTo(this.prebuffer);
    }
    let i = 0;
    while (this.playing && i < out.length) {
      if (this.level === 0) {
        this.playing = false;
        this.underruns += 1;
        if (this.underrunsAt.length < 8) this.underrunsAt.push(this.played);
        break;
      }
      const block = this.blocks[0];
      const n = Math.min(out.length - i, block.length - this.offset);
      for (let k = 0; k < n; ++k) {
        const s = block[this.offset + k];
        if (s !== 0) this.nonSilent += 1;
        out[i + k] = s / 32768;
      }
      i += n;
      this.offset += n;
      this.level -= n;
      this.played += n;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    out.fill(0, i);
  }

  // The figures so far; `recentLevel` is the mean level after a block came
  // in since the last report (-1: none came), for the sender to steer by.
  report() {
    const recentLevel = this.playing && this.recentCount ? this.recentSum / this.recentCount : -1;
    this.recentSum = 0;
    this.recentCount = 0;
    return {
      recentLevel,
      played: this.played,
      nonSilent: this.nonSilent,
      underruns: this.underruns,
      underrunsAt: this.underrunsAt,
      dropped: this.dropped,
      levelMean: this.levelCount ? this.levelSum / this.levelCount : 0,
      levelMax: this.levelMax,
    };
  }
}

if (typeof registerProcessor === "function") {
  const kQuantaPerReport = 32;
  registerProcessor("intro-sound", class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.fifo = new SampleFifo();
      this.quanta = 0;
      this.port.onmessage = (e) => this.fifo.take(e.data);
    }

    process(inputs, outputs) {
      this.fifo.pull(outputs[0][0]);
      if (++this.quanta % kQuantaPerReport === 0) this.port.postMessage(this.fifo.report());
      return true;
    }
  });
}
