// The page around the demo: the 320 x 200 frame canvas and the view that shows it, the
// messages, "run again", the texture picker and drop, and full screen. It runs before the
// program starts; the web backend calls Module.texspinPage.
(function () {
  'use strict';

  var frame = document.getElementById('frame');
  var frameContext = frame.getContext('2d', { willReadFrequently: true });
  var image = frameContext.createImageData(320, 200);
  var view = document.getElementById('view');
  // The view is drawn by WebGL2 with the shaders the native window draws with
  // (Module.texspinShaders), or, where there is no WebGL2, by the 2D canvas.
  var gpu = startWebGl(view);
  if (!gpu) {
    // A canvas that gave out a WebGL context gives no other: a fresh one for the 2D path.
    var fresh = view.cloneNode(false);
    view.parentNode.replaceChild(fresh, view);
    view = fresh;
  }
  var viewContext = gpu ? null : view.getContext('2d', { alpha: false });
  var message = document.getElementById('message');
  var ended = document.getElementById('ended');
  var again = document.getElementById('again');
  var picker = document.getElementById('texture');
  var fullscreen = document.getElementById('fullscreen');
  var caption = document.getElementById('caption');
  var explore = document.getElementById('explore');
  var lookButton = document.getElementById('look');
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

  // ?look=sharp|crt: the picture's look, which the button switches while the demo runs. A bad
  // value is one line on the page, and nothing runs, as with the program's own parameters.
  var looks = ['sharp', 'crt'];
  var look = search.has('look') ? search.get('look') : 'sharp';
  if (looks.indexOf(look) < 0) {
    message.textContent = "texspin: ?look needs sharp or crt, got '" + look + "'";
    Module.noInitialRun = true;
    look = 'sharp';
  }
  function showLookButton() {
    lookButton.hidden = !ready || (gpu && !gpu.looks.crt);
    lookButton.textContent = look === 'crt' ? 'Sharp' : 'CRT';
  }
  function toggleLook() {
    look = look === 'crt' ? 'sharp' : 'crt';
    showLookButton();
    drawView();
  }
  lookButton.addEventListener('click', toggleLook);
  showLookButton();

  // WebGL2 with the sharp look's program made: { gl, looks: { sharp, crt }, texture,
  // corners }, or null. The CRT look's program is made once the program is ready, from its
  // text there.
  function startWebGl(canvas) {
    var shaders = Module.texspinShaders;
    var gl = typeof WebGL2RenderingContext === 'function' &&
             canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false,
                                           stencil: false, premultipliedAlpha: false });
    if (!gl || !shaders) return null;
    var gpu = { gl: gl, looks: {}, texture: gl.createTexture(), corners: gl.createVertexArray(),
                columns: gl.createTexture(), rows: gl.createTexture(), stepsFor: '',
                beam: gl.createTexture(), beamFor: -1 };
    if (!addLook(gpu, 'sharp', shaders['sharp.frag'])) return null;
    [gpu.columns, gpu.rows, gpu.beam].forEach(function (steps) {
      gl.bindTexture(gl.TEXTURE_2D, steps);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    });
    gl.bindTexture(gl.TEXTURE_2D, gpu.texture);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, 320, 200);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 320, 200, gl.RGBA, gl.UNSIGNED_BYTE,
                     new Uint8Array(320 * 200 * 4));
    gl.disable(gl.BLEND);
    gl.disable(gl.DITHER);
    return gpu;
  }

  // The look's program from its fragment shader, with the uniforms every look is given;
  // false where it cannot be made.
  function addLook(gpu, name, fragmentText) {
    var gl = gpu.gl;
    function compile(kind, source) {
      var shader = gl.createShader(kind);
      if (!shader) return null;
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      return shader;
    }
    var program = gl.createProgram();
    var vertex = compile(gl.VERTEX_SHADER, Module.texspinShaders['quad.vert']);
    var fragment = compile(gl.FRAGMENT_SHADER, fragmentText);
    if (!program || !vertex || !fragment) return false; // the context is lost
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
    var uniforms = {};
    ['u_frame', 'u_picture', 'u_columns', 'u_rows', 'u_beam',
     'u_outputHeight'].forEach(function (uniform) {
      uniforms[uniform] = gl.getUniformLocation(program, uniform);
    });
    gpu.looks[name] = { program: program, uniforms: uniforms };
    return true;
  }

  // The 4:3 picture of a VGA monitor, as large as fits, centred in black: the letterbox comes
  // from the program, the same routine as every backend's, with the sharp scaler's factors.
  function pictureBox(width, height) {
    var box = Module._texspin_picture_box(width, height) >> 2;
    return { x: HEAP32[box], y: HEAP32[box + 1], width: HEAP32[box + 2], height: HEAP32[box + 3],
             factorX: HEAP32[box + 4], factorY: HEAP32[box + 5] };
  }

  // The sharp look's steps of target lines showing source lines, from the program (the
  // processor's scaler's own), into the texture: 1024 to a row, three 16-bit numbers each.
  function loadSteps(texture, source, target, factor) {
    var gl = gpu.gl, rows = Math.max(1, Math.ceil(target / 1024));
    var address = Module._texspin_axis_steps(source, target, factor) >> 1;
    var steps = new Uint16Array(1024 * rows * 3);
    steps.set(HEAPU16.subarray(address, address + 3 * target));
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 2);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB16UI, 1024, rows, 0, gl.RGB_INTEGER, gl.UNSIGNED_SHORT,
                  steps);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
  }

  // WebGL2: the frame scaled up by the smallest whole factors that reach the picture's size
  // and sampled linearly down to it, in whole numbers in the shader, as the native window
  // draws it; or in the CRT look.
  function drawWebGl(width, height) {
    var gl = gpu.gl, box = pictureBox(width, height);
    var shown = gpu.looks[look] || gpu.looks.sharp, uniforms = shown.uniforms;
    var stepsFor = [box.width, box.height, box.factorX, box.factorY].join(' ');
    if (shown === gpu.looks.sharp && gpu.stepsFor !== stepsFor) {
      loadSteps(gpu.columns, 320, box.width, box.factorX);
      loadSteps(gpu.rows, 200, box.height, box.factorY);
      gpu.stepsFor = stepsFor;
    }
    if (shown === gpu.looks.crt && gpu.beamFor !== box.height) {
      // The beam's light for the picture's height, from the program: 256 floats a row.
      var table = Module._texspin_crt_beam(box.height) >> 2;
      var keys = Module._texspin_crt_beam_rows();
      gl.bindTexture(gl.TEXTURE_2D, gpu.beam);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.R32F, 256, keys, 0, gl.RED, gl.FLOAT,
                    HEAPF32.subarray(table, table + 256 * keys));
      gpu.beamFor = box.height;
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    gl.useProgram(shown.program);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, gpu.texture);
    gl.uniform1i(uniforms.u_frame, 0);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, gpu.columns);
    gl.uniform1i(uniforms.u_columns, 1);
    gl.activeTexture(gl.TEXTURE2);
    gl.bindTexture(gl.TEXTURE_2D, gpu.rows);
    gl.uniform1i(uniforms.u_rows, 2);
    gl.activeTexture(gl.TEXTURE3);
    gl.bindTexture(gl.TEXTURE_2D, gpu.beam);
    gl.uniform1i(uniforms.u_beam, 3);
    gl.activeTexture(gl.TEXTURE0);
    gl.uniform4i(uniforms.u_picture, box.x, box.y, box.width, box.height);
    gl.uniform1i(uniforms.u_outputHeight, height);
    gl.bindVertexArray(gpu.corners);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // Without WebGL2 the program makes the view's picture on the processor, the same bytes as
  // the native window's processor path, and the 2D canvas shows it.
  var viewImage = null;
  function drawView() {
    var width = view.width, height = view.height;
    if (width === 0 || height === 0 || !ready) return;
    if (gpu) return drawWebGl(width, height);
    var address = Module._texspin_draw_view(width, height, look === 'crt' ? 1 : 0);
    if (!address) return;
    if (!viewImage || viewImage.width !== width || viewImage.height !== height)
      viewImage = viewContext.createImageData(width, height);
    viewImage.data.set(HEAPU8.subarray(address, address + width * height * 4));
    viewContext.putImageData(viewImage, 0, 0);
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
  var textureName = ''; // of the last file the visitor gave, for the tests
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
      textureName = file.name;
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
      if (gpu) {
        gpu.gl.bindTexture(gpu.gl.TEXTURE_2D, gpu.texture);
        gpu.gl.texSubImage2D(gpu.gl.TEXTURE_2D, 0, 0, 0, 320, 200, gpu.gl.RGBA,
                             gpu.gl.UNSIGNED_BYTE, bytes);
      }
      drawView();
    },
    showMessage: showMessage,
    toggleLook: toggleLook, // Ctrl+F6
    showEnded: showEnded,
    // Explore mode's status, below the picture. The page's title only says explore mode, and
    // is written only when that changes: a title written on every pass can keep a page (with
    // a long address) from ever settling.
    showStatus: function (text) {
      caption.textContent = text;
      var title = text ? 'texspin: explore' : 'texspin';
      if (document.title !== title) document.title = title;
    },
  };
  // The program prints nothing; should it, the text goes to the page, not the console.
  Module.print = showMessage;
  Module.printErr = showMessage;
  Module.onRuntimeInitialized = function () {
    // A WebGL context lost meanwhile makes nothing: the page then shows sharp alone, and the
    // program still starts.
    try {
      if (gpu) addLook(gpu, 'crt', Module.ccall('texspin_crt_shader', 'string', [], []));
    } catch (e) {}
    ready = true;
    showLookButton();
  };

  // For tests: the passes of the frame loop since the demo last started.
  window.texspin = {
    ready: function () { return ready; },
    passes: function () { return ready ? Module._texspin_passes() : 0; },
    textureBytes: function () { return ready ? Module._texspin_texture_bytes() : 0; },
    textureName: function () { return textureName; },
    status: function () { return caption.textContent; },
    // What draws the view ('webgl2', or '2d' for the program's picture), and its pixels as
    // shown: RGBA from the top row.
    renderer: function () { return gpu ? 'webgl2' : '2d'; },
    look: function () { return !gpu || gpu.looks[look] ? look : 'sharp'; },
    viewPixels: function () {
      var width = view.width, height = view.height;
      if (!gpu) return viewContext.getImageData(0, 0, width, height).data;
      // Read back at once after drawing, before the browser may clear the buffer.
      drawView();
      var gl = gpu.gl, rows = new Uint8Array(width * height * 4);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rows);
      var pixels = new Uint8ClampedArray(rows.length), stride = width * 4;
      for (var y = 0; y < height; ++y)
        pixels.set(rows.subarray((height - 1 - y) * stride, (height - y) * stride), y * stride);
      return pixels;
    },
  };
})();
