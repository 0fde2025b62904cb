// Composites the cameras' render textures (slots 0 to 7, first camera in
// slot 0) onto the back buffer: their colours add up, then RedCamValue and
// BlueCamValue weigh the red and blue channels. gCameraCount says how many
// slots hold a texture (0: not said, all eight are read).

@shared
uniform mat4 gWorldViewProj;
uniform float BlueCamValue;
uniform float RedCamValue;
uniform int gCameraCount;
uniform sampler2D gCamera0;
uniform sampler2D gCamera1;
uniform sampler2D gCamera2;
uniform sampler2D gCamera3;
uniform sampler2D gCamera4;
uniform sampler2D gCamera5;
uniform sampler2D gCamera6;
uniform sampler2D gCamera7;

@vertex VS
in vec3 POSITION;
in vec4 COLOR;
in vec2 TEXCOORD_ONE;
in vec3 NORMAL;

out vec2 vTex;

void main()
{
  vTex = TEXCOORD_ONE;
  gl_Position = vec4(POSITION, 1.0) * gWorldViewProj;
}

@fragment PS
in vec2 vTex;
out vec4 fragColor;

void main()
{
  // An empty slot reads black: only the slots that hold a texture are read.
  int n = gCameraCount > 0 ? gCameraCount : 8;
  vec3 sum = texture(gCamera0, vTex).rgb;
  if (n > 1) sum += texture(gCamera1, vTex).rgb;
  if (n > 2) sum += texture(gCamera2, vTex).rgb;
  if (n > 3) sum += texture(gCamera3, vTex).rgb;
  if (n > 4) sum += texture(gCamera4, vTex).rgb;
  if (n > 5) sum += texture(gCamera5, vTex).rgb;
  if (n > 6) sum += texture(gCamera6, vTex).rgb;
  if (n > 7) sum += texture(gCamera7, vTex).rgb;
  fragColor = vec4(sum.r * RedCamValue, sum.g, sum.b * BlueCamValue, 1.0);
}

@sampler gCamera0 filter=linear address=clamp
@sampler gCamera1 filter=linear address=clamp
@sampler gCamera2 filter=linear address=clamp
@sampler gCamera3 filter=linear address=clamp
@sampler gCamera4 filter=linear address=clamp
@sampler gCamera5 filter=linear address=clamp
@sampler gCamera6 filter=linear address=clamp
@sampler gCamera7 filter=linear address=clamp

// Each number of cameras gets a program that reads only their textures.
@specialize gCameraCount

// The back buffer is cleared black just before and the output's alpha is 1,
// so blending would give back the source colour: the pass does not blend.

@technique Composite
@pass P0 vertex=VS fragment=PS cull=none fill=solid blend=off
