attribute vec3 aPos;
attribute vec3 aColor;
uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
varying vec3 vColor;

void main()
{
    gl_Position = projection * view * model * vec4(aPos, 1.0);
    gl_PointSize = 1.0;
    vColor = aColor;
}
