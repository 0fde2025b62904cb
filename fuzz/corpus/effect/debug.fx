// Debug lines: each line arrives as the triangle (start, end, end); drawn as
// wireframe it shows as the line from start to end, in the line's colour.

@shared
uniform mat4 gWorld;
uniform mat4 gWorldViewProj;
uniform mat4 gWorldInvTranspose;

@vertex VS
in vec3 POSITION;
in vec4 COLOR;
in vec2 TEXCOORD_ONE;
in vec3 NORMAL;

out vec4 vColor;

void main()
{
  vColor = COLOR;
  gl_Position = vec4(POSITION, 1.0) * gWorldViewProj;
}

@fragment PS
in vec4 vColor;
out vec4 fragColor;

void main()
{
  fragColor = vColor;
}

@technique Lines
@pass P0 vertex=VS fragment=PS cull=none fill=wireframe
