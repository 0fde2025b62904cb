// Composites the cameras' render textures (slots 0 to 7, first camera in
// slot 0) onto the back buffer: their colours add up, then RedCamValue and
// BlueCamValue weigh the red and blue channels.

@shared
uniform mat4 gWorldViewProj;
uniform float BlueCamValue;
uniform float RedCamValue;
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
  // An empty slot reads black.
  vec3 sum = texture(gCamera0, vTex).rgb + texture(gCamera1, vTex).rgb + texture(gCamera2, vTex).rgb +
             texture(gCamera3, vTex).rgb + texture(gCamera4, vTex).rgb + texture(gCamera5, vTex).rgb +
             texture(gCamera6, vTex).rgb + texture(gCamera7, vTex).rgb;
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

@technique Composite
@pass P0 vertex=VS fragment=PS cull=none fill=solid
