/* The company logo before it is decoded: the file's size, its real format read from its own
   bytes (PNG or JPEG, whatever type the browser declares) and its pixel size from the image
   header, bounded so that no oversized picture reaches the decoder; then the reduced size.
   Pure: no page, no storage, no timers. Publishes TLNLogo. */
(function (root) {
  'use strict';

  const MAX_BYTES = 2 * 1024 * 1024;
  const MAX_SIDE = 12000;
  const MAX_PIXELS = 25000000;
  /** The stored picture fits in this box (as the health engine's own logo field). */
  const BOX = Object.freeze({ width: 1000, height: 400 });
  const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const TOO_LARGE = 'Il logo supera 2 MB: file non accettato.';
  const WRONG_TYPE = 'Il logo deve essere un’immagine PNG o JPEG.';
  const UNREADABLE = 'Il file del logo è danneggiato o non leggibile.';
  const OVERSIZED = 'Il logo ha dimensioni in pixel eccessive (massimo 12000 per lato e 25 milioni di pixel).';

  function u16(bytes, at) {
    return (bytes[at] << 8) | bytes[at + 1];
  }

  function u32(bytes, at) {
    return ((bytes[at] << 24) >>> 0) + (bytes[at + 1] << 16) + (bytes[at + 2] << 8) + bytes[at + 3];
  }

  function isPng(bytes) {
    return bytes.length >= 8 && PNG_SIGNATURE.every((b, i) => bytes[i] === b);
  }

  function isJpeg(bytes) {
    return bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;
  }

  function pngSize(bytes) {
    const type = String.fromCharCode(bytes[12], bytes[13], bytes[14], bytes[15]);
    if (bytes.length < 24 || type !== 'IHDR') throw new Error(UNREADABLE);
    return { width: u32(bytes, 16), height: u32(bytes, 20) };
  }

  // Start-of-frame markers carry the size; C4 (tables), C8 (reserved) and CC (arithmetic) do not.
  function isFrameMarker(marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
  }

  function jpegSize(bytes) {
    let at = 2;
    while (at + 3 < bytes.length) {
      if (bytes[at] !== 0xff) throw new Error(UNREADABLE);
      const marker = bytes[at + 1];
      if (marker === 0xff) { at += 1; continue; }
      if (marker === 0xd8 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { at += 2; continue; }
      if (marker === 0xd9 || marker === 0xda) break;
      const length = u16(bytes, at + 2);
      if (length < 2) throw new Error(UNREADABLE);
      if (isFrameMarker(marker)) {
        if (at + 9 > bytes.length) break;
        return { width: u16(bytes, at + 7), height: u16(bytes, at + 5) };
      }
      at += 2 + length;
    }
    throw new Error(UNREADABLE);
  }

  /** Refuses a file over 2 MB before anything of it is read. */
  function checkSize(byteCount) {
    if (byteCount > MAX_BYTES) throw new Error(TOO_LARGE);
  }

  /**
   * Checks a chosen logo file by its bytes: { type: "image/png" | "image/jpeg", width, height }.
   * Throws the refusal to show when the file is over 2 MB, of another format, damaged or of an
   * excessive pixel size.
   */
  function inspect(bytes) {
    checkSize(bytes.length);
    let info;
    if (isPng(bytes)) info = Object.assign({ type: 'image/png' }, pngSize(bytes));
    else if (isJpeg(bytes)) info = Object.assign({ type: 'image/jpeg' }, jpegSize(bytes));
    else throw new Error(WRONG_TYPE);
    if (!info.width || !info.height) throw new Error(UNREADABLE);
    if (info.width > MAX_SIDE || info.height > MAX_SIDE || info.width * info.height > MAX_PIXELS) throw new Error(OVERSIZED);
    return info;
  }

  /** The stored size: fitted into the box, keeping the proportions, never enlarged. */
  function fit(width, height) {
    const scale = Math.min(1, BOX.width / width, BOX.height / height);
    return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
  }

  root.TLNLogo = Object.freeze({ MAX_BYTES, MAX_SIDE, MAX_PIXELS, BOX, UNREADABLE, checkSize, inspect, fit });
})(globalThis);
