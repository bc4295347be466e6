// KORVELAN's sound on the browser's audio thread: it plays the blocks of
// samples the page sends, in order, and says when each has gone out so that
// the page makes the next; where none is ready it plays silence and says so.
'use strict';

class KorvelanSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.at = 0;
    this.dry = false;
    this.port.onmessage = (event) => {
      this.blocks.push(event.data);
      this.dry = false;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const count = Math.min(out.length - filled, block.length - this.at);
      out.set(block.subarray(this.at, this.at + count), filled);
      filled += count;
      this.at += count;
      if (this.at === block.length) {
        this.blocks.shift();
        this.at = 0;
        this.port.postMessage({ played: true });
      }
    }
    if (filled < out.length) {
      out.fill(0, filled);
      if (!this.dry) this.port.postMessage({ dry: true });
      this.dry = true;
    }
    return true;
  }
}

registerProcessor('korvelan-sound', KorvelanSound);
