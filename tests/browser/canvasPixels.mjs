// The picture's canvas as the page holds it (on tiles or through WebGL), as
// a PNG file: what the browser tests compare with the headless frames.
import fs from 'node:fs';

export async function grabCanvas(page, file) {
  const url = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const pixels = window.korvelan.pixels(0, 0, canvas.width, canvas.height);
    copy.getContext('2d').putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
    return copy.toDataURL('image/png');
  });
  fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}
