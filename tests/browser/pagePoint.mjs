// Where on the page a pointer pixel of the game lies, as the picture lies on
// the canvas: what the browser tests click on.

// The page position over pointer pixel (x, y) of a mode with `rows` pointer
// rows.
export async function pagePoint(page, x, y, rows) {
  return page.evaluate(([x, y, rows]) => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const w = canvas.width;
    const h = canvas.height;
    let pw, ph;
    if (w * 3 >= h * 4) {
      ph = h;
      pw = Math.floor((h * 4 + 1) / 3);
    } else {
      pw = w;
      ph = Math.floor((w * 3 + 2) / 4);
    }
    const px = Math.floor((w - pw) / 2) + (x + 0.5) * pw / 640;
    const py = Math.floor((h - ph) / 2) + (y + 0.5) * ph / rows;
    return { x: box.left + px * box.width / w, y: box.top + py * box.height / h };
  }, [x, y, rows]);
}

// The middle of square (column, row) of the EGA board of 4 x 4.
export function squarePoint(page, column, row) {
  return pagePoint(page, (column - 1) * 48 + 24, (row - 1) * 38 + 19, 350);
}
