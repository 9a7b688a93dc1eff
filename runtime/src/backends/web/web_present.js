// The page flip on the page: the display's picture drawn as it lies in memory, and the flip's wait,
// which the page can hold to pause, step or slow down a lesson.
//
// The picture arrives as the runtime keeps it (XRGB32: bytes blue, green, red, unused). With WebGL
// it is uploaded as it is and the shader swaps the channels, so no pixel is touched on the CPU;
// without WebGL (or with Module.skPresentWith = '2d') a 2D canvas is the fallback, and there the
// channels are swapped in a loop before putImageData, as the 2D canvas takes only RGBA.
//
// The page reaches all of this through Module.skPresent.

var SkPresentLibrary = {
  $SkPresent__postset: 'SkPresent.attach();',
  $SkPresent: {
    display: null,   // the display (SkWeb.display) the canvas is set up for
    gl: null,
    ctx: null,       // the 2D fallback's context
    image: null,     // the 2D fallback's ImageData
    size: [0, 0],    // the texture's size
    path: 'none',
    flips: 0,        // pictures shown since the program started: one per page flip
    paused: false,
    steps: 0,        // flips let through while paused
    every: 1,        // animation frames each flip waits (slow motion above 1)
    held: null,      // resumes the flip that a pause holds

    attach: function() {
      Module['skPresent'] = {
        pause: function() { SkPresent.paused = true; },
        play: function() {
          SkPresent.paused = false;
          SkPresent.steps = 0;
          SkPresent.letGo();
        },
        // Exactly one more flip: the one held now, or else the next one.
        step: function() {
          SkPresent.paused = true;
          if (SkPresent.held) SkPresent.letGo();
          else SkPresent.steps++;
        },
        slow: function(frames) { SkPresent.every = Math.max(1, frames | 0); },
        state: function() {
          return { flips: SkPresent.flips, paused: SkPresent.paused, held: !!SkPresent.held,
                   every: SkPresent.every, path: SkPresent.path };
        },
        release: SkPresent.release
      };
    },

    letGo: function() {
      var resume = SkPresent.held;
      SkPresent.held = null;
      if (resume) resume();
    },

    release: function() {
      SkPresent.held = null;
      var gl = SkPresent.gl;
      SkPresent.gl = null;
      // Given back at once rather than whenever the canvas is collected: a page has few contexts.
      var lose = gl && gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      SkPresent.ctx = null;
      SkPresent.display = null;
    },

    // Waits for the next animation frame (or as many as slow motion asks), then resumes the
    // program, unless a pause holds the flip there.
    waitFrame: function(resume) {
      var frames = 0;
      var tick = function() {
        if (++frames < SkPresent.every) {
          requestAnimationFrame(tick);
        } else if (!SkPresent.paused) {
          resume();
        } else if (SkPresent.steps > 0) {
          SkPresent.steps--;
          resume();
        } else {
          SkPresent.held = resume;
        }
      };
      requestAnimationFrame(tick);
    },

    // A canvas of the display's size with a WebGL context in place of the display's 2D one; null
    // where WebGL is missing or not wanted.
    setUpGl: function(d, width, height) {
      if (Module['skPresentWith'] === '2d') return null;
      var canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      var options = { alpha: false, antialias: false, depth: false, stencil: false,
                      premultipliedAlpha: false, preserveDrawingBuffer: true };
      var gl = canvas.getContext('webgl2', options) || canvas.getContext('webgl', options);
      if (!gl) return null;
      var shader = function(type, text) {
        var s = gl.createShader(type);
        gl.shaderSource(s, text);
        gl.compileShader(s);
        return s;
      };
      var program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER,
        'attribute vec2 corner; void main() { gl_Position = vec4(corner, 0.0, 1.0); }'));
      // Texel centres exactly: the picture's top row is the texture's first row.
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
        'uniform sampler2D picture; uniform vec2 size; uniform vec2 scale;\n' +
        'void main() {\n' +
        '  vec2 at = vec2(gl_FragCoord.x, size.y - gl_FragCoord.y) / size * scale;\n' +
        '  gl_FragColor = vec4(texture2D(picture, at).bgr, 1.0);\n' +
        '}'));
      gl.bindAttribLocation(program, 0, 'corner');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
      gl.useProgram(program);
      // One triangle that covers the whole canvas.
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
      gl.uniform1i(gl.getUniformLocation(program, 'picture'), 0);
      gl.uniform2f(gl.getUniformLocation(program, 'size'), width, height);
      gl.skScale = gl.getUniformLocation(program, 'scale');
      gl.skTwo = typeof WebGL2RenderingContext != 'undefined' && gl instanceof WebGL2RenderingContext;
      canvas.addEventListener('webglcontextlost', function(e) {
        if (SkPresent.gl !== gl) return;  // given back on purpose
        // Lost under the program's feet (a GPU reset): the 2D canvas from the next flip on.
        SkPresent.gl = null;
        SkPresent.display = null;
        Module['skPresentWith'] = '2d';
      });
      d.canvas.replaceWith(canvas);
      d.canvas = canvas;
      d.ctx = null;
      return gl;
    },

    setUp: function(d, width, height) {
      if (SkPresent.gl) SkPresent.release();
      SkPresent.display = d;
      SkPresent.size = [0, 0];
      SkPresent.gl = SkPresent.setUpGl(d, width, height);
      if (SkPresent.gl) {
        SkPresent.path = SkPresent.gl.skTwo ? 'webgl2' : 'webgl';
        return;
      }
      if (!d.ctx) {
        // The WebGL canvas is gone with its context: a fresh 2D one takes its place.
        var canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        d.canvas.replaceWith(canvas);
        d.canvas = canvas;
        d.ctx = canvas.getContext('2d', { alpha: false });
      }
      SkPresent.ctx = d.ctx;
      SkPresent.image = null;
      SkPresent.path = '2d';
    },

    drawGl: function(gl, pixels, width, height, stride) {
      var rowPixels = stride >> 2;
      // WebGL 2 reads rows of any length; WebGL 1 gets a texture as wide as a row and shows
      // only the picture's part of it.
      var textureWidth = gl.skTwo ? width : rowPixels;
      if (SkPresent.size[0] !== textureWidth || SkPresent.size[1] !== height) {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, textureWidth, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        gl.uniform2f(gl.skScale, width / textureWidth, 1);
        SkPresent.size = [textureWidth, height];
      }
      if (gl.skTwo) {
        if (gl.skRowLength !== rowPixels) {
          gl.pixelStorei(gl.UNPACK_ROW_LENGTH, rowPixels);
          gl.skRowLength = rowPixels;
        }
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8, pixels);
      } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, rowPixels, height, gl.RGBA, gl.UNSIGNED_BYTE,
                         HEAPU8.subarray(pixels, pixels + stride * height));
      }
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    },

    // The fallback: red and blue trade places, a word at a time, and the top byte becomes alpha.
    convert: function(pixels, width, height, stride) {
      if (!SkPresent.image || SkPresent.image.width !== width || SkPresent.image.height !== height) {
        SkPresent.image = new ImageData(width, height);
      }
      var out = new Uint32Array(SkPresent.image.data.buffer);
      var heap = HEAPU32, o = 0;
      for (var y = 0; y < height; y++) {
        var i = (pixels + y * stride) >> 2, end = i + width;
        for (; i < end; i++) {
          var p = heap[i];
          out[o++] = 0xFF000000 | ((p >>> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
        }
      }
    },

    show: function(d, stats, pixels, width, height, stride) {
      if (!d) return;
      var start = performance.now();
      if (SkPresent.display !== d || (!SkPresent.gl && !SkPresent.ctx)) SkPresent.setUp(d, width, height);
      var converted = start;
      if (SkPresent.gl) {
        SkPresent.drawGl(SkPresent.gl, pixels, width, height, stride);
      } else {
        SkPresent.convert(pixels, width, height, stride);
        converted = performance.now();
        SkPresent.ctx.putImageData(SkPresent.image, 0, 0);
      }
      var end = performance.now();
      SkPresent.flips++;
      if (stats) {
        stats.convertMs += converted - start;
        stats.showMs += end - converted;
        stats.presents += 1;
        if (!stats.first) stats.first = start;
        stats.last = start;
      }
    }
  }
};

mergeInto(LibraryManager.library, SkPresentLibrary);
