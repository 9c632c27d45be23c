// The page around the demo: the 320 x 200 frame canvas and the view that shows it, the
// messages, "run again", the texture picker and drop, and full screen. It runs before the
// program starts; the web backend calls Module.texspinPage.
(function () {
  'use strict';

  var frame = document.getElementById('frame');
  var frameContext = frame.getContext('2d', { willReadFrequently: true });
  var image = frameContext.createImageData(320, 200);
  var view = document.getElementById('view');
  var viewContext = view.getContext('2d', { alpha: false });
  // The frame scaled up by whole factors, nearest-neighbour.
  var scaled = document.createElement('canvas');
  var scaledContext = scaled.getContext('2d', { alpha: false });
  var message = document.getElementById('message');
  var ended = document.getElementById('ended');
  var again = document.getElementById('again');
  var picker = document.getElementById('texture');
  var fullscreen = document.getElementById('fullscreen');
  var caption = document.getElementById('caption');
  var explore = document.getElementById('explore');
  var ready = false;

  // ?explore: the demo held and turned by hand; the button opens the page with it, or
  // without it again.
  var search = new URLSearchParams(location.search);
  var exploring = search.has('explore');
  if (exploring) document.body.classList.add('exploring');
  explore.textContent = exploring ? 'Leave explore' : 'Explore';
  explore.addEventListener('click', function () {
    if (exploring) search.delete('explore');
    else search.set('explore', '');
    var query = search.toString().replace(/(^|&)explore=(&|$)/, '$1explore$2');
    location.search = query ? '?' + query : '';
  });

  // The 4:3 picture of a VGA monitor, as large as fits, centred in black: the frame is
  // scaled by the largest whole factors that fit with nearest-neighbour, and only the last
  // fraction of the way is smoothed, so that every pixel stays a crisp block.
  function drawView() {
    var width = view.width, height = view.height;
    if (width === 0 || height === 0 || !ready) return;
    // The letterbox comes from the program, the same routine as every backend's.
    var box = Module._texspin_picture_box(width, height) >> 2;
    var x = HEAP32[box], y = HEAP32[box + 1], boxWidth = HEAP32[box + 2], boxHeight = HEAP32[box + 3];
    var factorX = Math.max(1, Math.floor(boxWidth / 320));
    var factorY = Math.max(1, Math.floor(boxHeight / 200));
    if (scaled.width !== 320 * factorX || scaled.height !== 200 * factorY) {
      scaled.width = 320 * factorX;
      scaled.height = 200 * factorY;
    }
    scaledContext.imageSmoothingEnabled = false;
    scaledContext.drawImage(frame, 0, 0, scaled.width, scaled.height);
    viewContext.fillStyle = '#000';
    viewContext.fillRect(0, 0, width, height);
    viewContext.imageSmoothingEnabled = true;
    viewContext.imageSmoothingQuality = 'low'; // bilinear
    viewContext.drawImage(scaled, x, y, boxWidth, boxHeight);
  }

  // The view's canvas has one pixel per device pixel, also at fractional devicePixelRatio.
  function resizeView(width, height) {
    if (view.width !== width || view.height !== height) {
      view.width = width;
      view.height = height;
    }
    drawView();
  }
  function measureView() {
    var box = view.getBoundingClientRect();
    resizeView(Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio));
  }
  var observing = false;
  if (typeof ResizeObserver === 'function') {
    var observer = new ResizeObserver(function (entries) {
      var entry = entries[entries.length - 1];
      var size = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      var box = entry.contentRect;
      // The device pixel box is exact where the browser has it; where it disagrees with the
      // CSS box times devicePixelRatio (emulated ratios), the latter is taken.
      if (size && Math.abs(size.inlineSize - box.width * devicePixelRatio) <= 1 &&
          Math.abs(size.blockSize - box.height * devicePixelRatio) <= 1)
        resizeView(size.inlineSize, size.blockSize);
      else
        measureView();
    });
    try {
      observer.observe(view, { box: 'device-pixel-content-box' });
      observing = true;
    } catch (e) {
      observer.observe(view);
      observing = true;
    }
  }
  if (!observing) window.addEventListener('resize', measureView);
  measureView();

  function showMessage(text) {
    message.textContent = text;
  }

  function showEnded(isEnded) {
    ended.hidden = !isEnded;
    if (isEnded) again.focus({ preventScroll: true });
  }

  again.addEventListener('click', function () {
    if (ready) Module.ccall('texspin_restart', null, [], []);
  });

  // A texture file goes to the program through its memory; the program writes it into its
  // file system and loads it from there.
  var maxTextureBytes = 32 << 20; // as the program takes them
  function useTexture(file) {
    if (!ready || !file) return;
    if (file.size > maxTextureBytes) { // not read at all: the program only names it
      Module.ccall('texspin_use_texture', null, ['number', 'number', 'string'],
                   [0, Math.min(file.size, 0x7FFFFFFF), file.name]);
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var address = Module._malloc(Math.max(1, bytes.length));
      HEAPU8.set(bytes, address);
      Module.ccall('texspin_use_texture', null, ['number', 'number', 'string'],
                   [address, bytes.length, file.name]);
      Module._free(address);
    }, function () {
      showMessage("texspin: cannot read '" + file.name + "'");
    });
  }
  picker.addEventListener('change', function () {
    useTexture(picker.files[0]);
    picker.value = '';
  });
  // While a file is dragged over the page, the picture is framed to show where it goes.
  var dragDepth = 0;
  document.addEventListener('dragenter', function () {
    if (++dragDepth === 1) document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function () {
    if (dragDepth > 0 && --dragDepth === 0) document.body.classList.remove('dropping');
  });
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dropping');
    if (event.dataTransfer && event.dataTransfer.files.length > 0)
      useTexture(event.dataTransfer.files[0]);
  });

  if (document.fullscreenEnabled) {
    fullscreen.addEventListener('click', function () {
      var request = document.fullscreenElement ? document.exitFullscreen()
                                               : document.documentElement.requestFullscreen();
      if (request && request.catch) request.catch(function () {});
    });
    document.addEventListener('fullscreenchange', function () {
      fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
  } else {
    fullscreen.hidden = true;
  }

  Module.texspinPage = {
    showFrame: function (bytes) {
      image.data.set(bytes);
      frameContext.putImageData(image, 0, 0);
      drawView();
    },
    showMessage: showMessage,
    showEnded: showEnded,
    // Explore mode's status, below the picture and as the page's title.
    showStatus: function (text) {
      caption.textContent = text;
      document.title = text;
    },
  };
  // The program prints nothing; should it, the text goes to the page, not the console.
  Module.print = showMessage;
  Module.printErr = showMessage;
  Module.onRuntimeInitialized = function () { ready = true; };

  // For tests: the passes of the frame loop since the demo last started.
  window.texspin = {
    ready: function () { return ready; },
    passes: function () { return ready ? Module._texspin_passes() : 0; },
    status: function () { return caption.textContent; },
  };
})();
